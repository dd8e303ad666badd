/*
 * Builds what Telegram message rows need, outside a chat view: a fake Telegram module behind an
 * aggregator, row services over that, and message contents over the account's sources. SetUp
 * creates them in dependency order and shows a window for the rows; TearDown takes them down from
 * the user interface inwards. Tests make reaction followers through the fixture, which owns them
 * and counts what their callbacks report. Chat updates are delivered with a listener already
 * waiting, so a test goes on only after they have arrived.
 */
#pragma once

#include <QWidget>
#include <memory>
#include <nlohmann/json.hpp>

#include "account_fixture.h"
#include "content_fixture.h"
#include "conversation/messages/menu/message_popover_controller.h"
#include "conversation/messages/message_row_services.h"
#include "core/events/app_events_repository.h"
#include "core/ids/telegram_object_id.h"
#include "telegram/module/message/content/message_content_views.h"
#include "telegram/module/message/telegram_message_reactions_dependency.h"
#include "telegram/module/message/telegram_message_services.h"
#include "testing/fake_chat_module/fake_chat_module.h"
#include "testing/feature_fakes/feature_fakes.h"

namespace lumra::testing {

// Telegram message rows over an account without a library, a people directory in memory and
// a window they are shown in; reactions made here count their callbacks.
class MessageRowsFixture : public AccountFixture {
 protected:
  static constexpr std::int64_t kChat = 5;

  // The order matters: the aggregator is dereferenced when the row services are built, and both
  // the rows and the contents when the message services are built. The base class comes first
  // because it provides the sources used here.
  void SetUp() override {
    AccountFixture::SetUp();
    std::vector<std::unique_ptr<core::ChatModulesAggregator::Module>> modules;
    modules.emplace_back(new FakeChatModule(core::MessengerId::telegram));
    aggregator = std::make_unique<core::ChatModulesAggregator>(std::move(modules));
    aggregator->initMappers();
    rows = std::make_unique<conversation::MessageRowServices>(conversation::MessageRowServices{
        .appEvents = appEvents,
        .aggregator = *aggregator,
        .participants = people,
        .user = user,
        .images = images,
        .urlOpener = opener,
        .timePattern = "h:mm AP",
    });
    contents = std::make_unique<telegram::MessageContentViews>(telegram::MessageContentServices{
        sources.files, telegram::currentAccountEmoji(sources), logger, clock, opener});
    services =
        std::make_unique<telegram::TelegramMessageServices>(telegram::TelegramMessageServices{
            *rows, *contents, sources,
            [](std::int64_t) -> QCoro::Task<std::optional<nlohmann::json>> {
              // Finishes with no value without ever suspending, so a lookup through this callback
              // finds nothing.
              co_return std::nullopt;
            }});
    window.resize(800, 600);
    window.show();
  }
  // Popovers and the window's widgets go first, while the reaction followers and services they may
  // use still exist. The followers are disposed before they are freed, then the aggregator, and
  // the account goes last because the followers were built over its sources.
  void TearDown() override {
    popovers.close();
    // The list of children is a snapshot, so deleting them does not disturb the loop. Only direct
    // children are taken, since each deletes its own descendants.
    for (auto* child : window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) delete child;
    for (auto& reaction : reactionStates) reaction->dispose();
    reactionStates.clear();
    aggregator->dispose();
    AccountFixture::TearDown();
  }

  telegram::TelegramMessageReactionsDependency& reactionsOf(const nlohmann::json& message) {
    // The vector owns each follower through a pointer, so the returned reference stays valid when
    // later calls make the vector grow. It ends with TearDown.
    reactionStates.push_back(std::make_unique<telegram::TelegramMessageReactionsDependency>(
        sources, kChat, [this] { ++markedRead; }, message, [this] { ++reactionsSent; }));
    return *reactionStates.back();
  }
  // Someone the people directory knows as the Telegram user `userId`.
  qint64 knownUser(std::int64_t userId, const QString& name) {
    return await(people.fetchParticipantByMessengerParticipant(core::TelegramObjectId(userId), name,
                                                               {}, {}))
        .id;
  }
  // Delivers a chat update and waits until the chat's followers had it.
  void deliverToChat(const nlohmann::json& update) {
    // The listener is in place before the update is delivered; otherwise the update could pass
    // unheard and the wait would never end well.
    bool heard = false;
    auto probe = providers.chats.listen([&](const telegram::ChatUpdate&) { heard = true; });
    account.deliver(update);
    waitUntil([&] { return heard; });
  }

  core::AppEventsRepository appEvents;
  FakeParticipants people;
  core::FutureNotifier<std::optional<core::UserEntity>> user;
  TempDir imageDir;
  core::ui::NetworkImageCache images{imageDir.path()};
  platform::RecordingUrlOpener opener;
  RecordingLogger logger;
  ManualClock clock{core::Clock::TimePoint{}};
  std::unique_ptr<core::ChatModulesAggregator> aggregator;
  std::unique_ptr<conversation::MessageRowServices> rows;
  std::unique_ptr<telegram::MessageContentViews> contents;
  std::unique_ptr<telegram::TelegramMessageServices> services;
  conversation::MessagePopoverController popovers;
  std::vector<std::unique_ptr<telegram::TelegramMessageReactionsDependency>> reactionStates;
  int markedRead = 0;
  int reactionsSent = 0;
  // Declared last and so destroyed first, before the services that widgets in it may refer to.
  QWidget window;
};

}  // namespace lumra::testing
