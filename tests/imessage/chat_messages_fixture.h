#pragma once

#include <QSettings>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/backend/backend_client.h"
#include "core/db/app_database.h"
#include "core/ids/unified_object_id_mapper.h"
#include "core/recording_logger.h"
#include "features/chat_suggestions/chat_suggestions_repository.h"
#include "imessage/chat_view/imessage_chat_messages_state.h"
#include "imessage/module/imessage_object_id.h"
#include "testing/feature_fakes/feature_fakes.h"
#include "testing/loopback_server/loopback_server.h"
#include "trivane_fixture.h"

namespace lumra::imessage {

// A started Trivane over the simulated Messages app, the people directory, the reply-suggestion
// store over a real app database with its backend on loopback, and what the message lists of
// one-to-one chats hand back.
class ChatMessagesFixture : public TrivaneFixture {
 protected:
  // The other person of the one-to-one chat and their handle row.
  static constexpr const char* kAddress = "+15550001";

  ChatMessagesFixture() {
    core::UnifiedObjectIdMapper::registerKind<IMessageObjectId>();
    core::UnifiedObjectIdMapper::registerKind<core::TemporaryObjectId>();
    server.routes().Post("/chat-suggestions", [](const httplib::Request&, httplib::Response& r) {
      r.set_content(R"({"suggestions":[{"messageText":"Sure!"}]})", "application/json");
    });
    server.start();
    backend = std::make_unique<core::BackendClient>(core::BackendClientOptions{server.url()});
    database = testing::await(core::db::openAppDatabase(dir.file("app.db").toStdString()));
    suggestions = std::make_unique<features::ChatSuggestionsRepository>(
        std::make_unique<features::ChatSuggestionsRDs>(*backend),
        std::make_unique<features::ChatSuggestionsLdsSqlite>(*database));
    trivane = started();
    handle = messages().addHandle({kAddress});
    chatRow = messages().addChat({.guid = chatGuid.toStdString(),
                                  .chatIdentifier = kAddress,
                                  .handles = {handle}});
  }

  // A state for the chat as the dialogs repository makes it, its first load done.
  std::unique_ptr<IMessageChatMessagesState> open(ChatModel chat = {}) {
    if (chat.guid.isEmpty()) chat.guid = chatGuid;
    auto state = std::make_unique<IMessageChatMessagesState>(
        chat, *suggestions, *trivane, logger,
        [this](QString name, QDateTime date) { renames.emplace_back(name, date); },
        [this](std::vector<core::NewMessageData> data) { announced.push_back(std::move(data)); },
        people);
    testing::waitUntil([&] { return !state->isLoading(); });
    return state;
  }

  // A message of the chat; incoming from the chat's person unless `fromMe`.
  std::string add(const QDateTime& date, const std::string& text, bool fromMe = false,
                  std::function<void(testing::FixtureMessage&)> adjust = {}) {
    testing::FixtureMessage row{.guid = "M" + std::to_string(++_count),
                              .chats = {chatRow},
                              .date = testing::messagesDate(date),
                              .text = text,
                              .handleId = fromMe ? 0 : handle,
                              .isFromMe = fromMe};
    if (adjust) adjust(row);
    messages().addMessage(row);
    return row.guid;
  }

  // The chat's person, now known to the directory.
  core::ParticipantEntity knownPerson(const QString& name) {
    return testing::await(
        people.fetchParticipantByMessengerParticipant(IMessageObjectId(kAddress), name, {}, {}));
  }

  // Runs the next page request to its end.
  static void loadMore(IMessageChatMessagesState& state) {
    state.requestNextPage();
    testing::waitUntil([&] { return !state.isLoading(); });
  }

  const QString chatGuid = QStringLiteral("iMessage;-;") + kAddress;
  testing::LoopbackServer server;
  std::unique_ptr<core::BackendClient> backend;
  std::unique_ptr<core::db::Database> database;
  std::unique_ptr<features::ChatSuggestionsRepository> suggestions;
  std::unique_ptr<Trivane> trivane;
  testing::FakeParticipants people;
  testing::RecordingLogger logger;
  std::int64_t handle = 0;
  std::int64_t chatRow = 0;
  std::vector<std::pair<QString, QDateTime>> renames;
  std::vector<std::vector<core::NewMessageData>> announced;

 private:
  int _count = 0;
};

}  // namespace lumra::imessage
