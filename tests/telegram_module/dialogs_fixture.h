/*
 * Runs a Telegram dialogs repository against scripted TDLib answers and stores that live only for
 * one test. SetUp scripts the answers, delivers the account's own id and opens the stores. The
 * test then fills `chats` with addChat, calls makeRepository and delivers the updates that
 * `listed` builds. The helpers that read the dialog list go through `repository`, so they need
 * makeRepository first. TearDown takes things apart from the top: the repository, then the stores,
 * then the account.
 */
#pragma once

#include <QNetworkAccessManager>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "account_fixture.h"
#include "core/analytics/analytics_repository.h"
#include "core/backend/backend_client.h"
#include "core/db/app_database.h"
#include "core/events/app_events_repository.h"
#include "core/ids/telegram_object_id.h"
#include "core/ids/unified_object_id_mapper.h"
#include "features/chat_suggestions/chat_suggestions_lds_sqlite.h"
#include "features/chat_suggestions/chat_suggestions_rds.h"
#include "features/chat_suggestions/chat_suggestions_repository.h"
#include "features/groups/groups_repository.h"
#include "features/groups/groups_sqlite_ds.h"
#include "features/notifications/notification_filter_repository.h"
#include "telegram/module/dialogs/tg_dialogs_repository.h"
#include "testing/feature_fakes/feature_fakes.h"
#include "tg_module_fixture.h"

namespace lumra::testing {

// What a Telegram dialogs repository is built over: the event bus, reply suggestions and group
// records on an app database in a temporary folder, mute settings in memory and people.
struct DialogsStores {
  // The database comes first because both the suggestions and the groups are built on it. The mute
  // store's init is awaited, so it has finished before a repository can be built over the store.
  void open() {
    database = await(core::db::openAppDatabase(folder.file("app.db").toStdString()));
    suggestions = std::make_unique<features::ChatSuggestionsRepository>(
        std::make_unique<features::ChatSuggestionsRDs>(backend),
        std::make_unique<features::ChatSuggestionsLdsSqlite>(*database));
    muteStore = std::make_unique<features::NotificationFilterRepository>(
        analytics, std::make_unique<MemoryNotificationFilterDs>(), [] { return false; });
    await(muteStore->init());
    groups = std::make_unique<features::GroupsRepository>(
        std::make_unique<features::GroupsSqliteDs>(*database));
  }
  // Needs `open` to have run, since `muteStore` is null until then. The objects themselves go with
  // the struct.
  void close() { muteStore->dispose(); }
  // Must follow `open`: three of the stores passed on are reached through pointers that `open`
  // fills.
  std::unique_ptr<telegram::TgDialogsRepository> repository(telegram::AccountSources sources) {
    return std::make_unique<telegram::TgDialogsRepository>(events, *suggestions, std::move(sources),
                                                           *muteStore, participants, *groups);
  }

  core::AppEventsRepository events;
  // Members are destroyed in reverse order, so the order here matters: the suggestions and groups
  // go before the database they use, and the database goes before the folder that holds its file.
  TempDir folder;
  // The address is on the loopback interface, so a request to it stays on this machine.
  core::BackendClient backend{core::BackendClientOptions{QUrl("http://127.0.0.1:9")}};
  std::unique_ptr<core::db::Database> database;
  std::unique_ptr<features::ChatSuggestionsRepository> suggestions;
  SilentLogger logger;
  QNetworkAccessManager network;
  // Takes the logger and the network manager, so both have to be declared above it.
  core::AnalyticsRepository analytics{logger, network, QUrl()};
  std::unique_ptr<features::NotificationFilterRepository> muteStore;
  FakeParticipants participants;
  std::unique_ptr<features::GroupsRepository> groups;
};

// An account whose chats the test adds to the main list, with the stores a Telegram dialogs
// repository is built over. `getChat` answers from `chats`; the account's own user is kMe.
class DialogsFixture : public AccountFixture {
 protected:
  static constexpr std::int64_t kMe = 1;

  // Scripts the account before anything can ask it.
  void SetUp() override {
    AccountFixture::SetUp();
    core::UnifiedObjectIdMapper::registerKind<core::TelegramObjectId>();
    // Looks in `chats` at the time of each request, so a chat the test adds after SetUp is found
    // too. An id that was not added gets a TDLib error, which lets a test cover a missing chat.
    account.answerWith("getChat", [this](const nlohmann::json& request) {
      const auto it = chats.find(request["chat_id"].get<std::int64_t>());
      return it == chats.end() ? nlohmann::json{{"@type", "error"}, {"code", 400}, {"message", "Chat not found"}}
                               : it->second;
    });
    // Any user id exists and is named after itself: 5 becomes "User5" with an empty last name.
    account.answerWith("getUser", [](const nlohmann::json& request) {
      const auto id = request["user_id"].get<std::int64_t>();
      return nlohmann::json{{"@type", "user"}, {"id", id}, {"first_name", "User" + std::to_string(id)}, {"last_name", ""}};
    });
    // These requests succeed but change nothing in `chats`; a test checks them through sentOf and
    // delivers the updates that should follow by itself.
    for (const char* type : {"loadChats", "viewMessages", "setChatNotificationSettings",
                             "setChatDraftMessage", "openChat"})
      account.answer(type, {{"@type", "ok"}});
    // TDLib tells the account's own user id through this option. It goes out here so that it comes
    // before any repository a test builds.
    account.deliverAll({{{"@type", "updateOption"},
                         {"name", "my_id"},
                         {"value", {{"@type", "optionValueInteger"}, {"value", kMe}}}}});
    stores.open();
  }
  // A test that never called makeRepository has no repository to dispose. One that did must lose
  // it before the mute store it was built over is disposed.
  void TearDown() override {
    if (repository) repository->dispose();
    repository.reset();
    stores.close();
    AccountFixture::TearDown();
  }

  // Meant for one call per test: a second would destroy the first repository without its
  // dispose().
  telegram::TgDialogsRepository& makeRepository() {
    repository = stores.repository(sources);
    return *repository;
  }

  // Types other than the two groups get a user id. The ids are fixed, so two supergroups made here
  // share supergroup 9; a test that needs them apart has to change the JSON. `isChannel` counts
  // for supergroups only.
  static nlohmann::json chatType(const std::string& type, bool isChannel = false) {
    if (type == "chatTypeSupergroup")
      return {{"@type", type}, {"supergroup_id", 9}, {"is_channel", isChannel}};
    if (type == "chatTypeBasicGroup") return {{"@type", type}, {"basic_group_id", 9}};
    return {{"@type", type}, {"user_id", 100}};
  }
  // The date grows with the id, so a higher id is also the later message: id 5 is dated
  // 1,700,000,005. Whether it is outgoing follows from the sender being kMe.
  static nlohmann::json textMessage(std::int64_t chatId, std::int64_t id, std::int64_t senderId,
                                    const std::string& text = "hi") {
    return {{"@type", "message"},
            {"id", id},
            {"chat_id", chatId},
            {"date", 1'700'000'000 + id},
            {"is_outgoing", senderId == kMe},
            {"sender_id", {{"@type", "messageSenderUser"}, {"user_id", senderId}}},
            {"content",
             {{"@type", "messageText"},
              {"text", {{"@type", "formattedText"}, {"text", text}, {"entities", nlohmann::json::array()}}}}}};
  }
  // A chat TDLib will give out, with `last` as its last message (null for none).
  nlohmann::json& addChat(std::int64_t chatId, std::string title, nlohmann::json type,
                          nlohmann::json last, int unread = 0) {
    // Adding the same id again replaces the chat. The returned reference stays good while other
    // chats are added, as a std::map does not move its entries, so a test can adjust the chat
    // through it.
    return chats[chatId] = {{"@type", "chat"},
                            {"id", chatId},
                            {"title", std::move(title)},
                            {"type", std::move(type)},
                            {"unread_count", unread},
                            {"last_message", std::move(last)},
                            {"notification_settings",
                             {{"@type", "chatNotificationSettings"}, {"mute_for", 0}}},
                            {"permissions", {{"@type", "chatPermissions"}}}};
  }
  // The updates that put a known chat into the main list.
  std::vector<nlohmann::json> listed(std::int64_t chatId) const {
    // Throws for a chat that addChat has not made.
    const auto& chat = chats.at(chatId);
    std::vector<nlohmann::json> updates{{{"@type", "updateChatAddedToList"},
                                         {"chat_id", chatId},
                                         {"chat_list", {{"@type", "chatListMain"}}}}};
    // TDLib sends 64-bit numbers as strings and lists the higher order first, so chat 7 with
    // "1007" stands above chat 3 with "1003".
    const nlohmann::json position = {{"@type", "chatPosition"},
                                     {"list", {{"@type", "chatListMain"}}},
                                     {"order", std::to_string(1000 + chatId)}};
    // A last message brings the position along in its own update; without one the position needs
    // an update to itself.
    if (chat["last_message"].is_object())
      updates.push_back({{"@type", "updateChatLastMessage"},
                         {"chat_id", chatId},
                         {"last_message", chat["last_message"]},
                         {"positions", {position}}});
    else
      updates.push_back({{"@type", "updateChatPosition"}, {"chat_id", chatId}, {"position", position}});
    return updates;
  }
  // Delivers a chat update and waits until those following the chat have had it.
  void deliverToChat(nlohmann::json update) {
    // The probe listens before the update goes out, so it can't miss it. It takes an update of any
    // chat as the sign.
    bool heard = false;
    auto probe = providers.chats.listen([&](const telegram::ChatUpdate&) { heard = true; });
    account.deliver(std::move(update));
    waitUntil([&] { return heard; });
  }
  // The listed dialog of `chatId`, once the list has it.
  std::shared_ptr<core::UnifiedDialogEntity> listedDialog(std::int64_t chatId) {
    // Looks through the current list again on each check, as the dialog may arrive only after
    // several events.
    std::shared_ptr<core::UnifiedDialogEntity> found;
    waitUntil([&] {
      for (const auto& dialog : *repository->dialogs().value())
        if (dialog->id() == core::TelegramObjectId(chatId)) found = dialog;
      return found != nullptr;
    });
    return found;
  }
  std::vector<nlohmann::json> sentOf(const std::string& type) const {
    std::vector<nlohmann::json> out;
    for (const auto& request : account.sent())
      if (request["@type"] == type) out.push_back(request);
    return out;
  }
  // Reads the list as it stands, without waiting, in the list's order; wait with listedDialog
  // first if an update is still on its way.
  std::vector<std::int64_t> listedIds() const {
    std::vector<std::int64_t> ids;
    for (const auto& dialog : *repository->dialogs().value())
      ids.push_back(dialog->id().as<core::TelegramObjectId>().nativeValue());
    return ids;
  }

  std::map<std::int64_t, nlohmann::json> chats;
  DialogsStores stores;
  // Short names for members of `stores`, which must be declared above them. `muteStore` refers to
  // the pointer rather than the store, because the store does not exist until SetUp opens it.
  core::AppEventsRepository& events = stores.events;
  std::unique_ptr<features::NotificationFilterRepository>& muteStore = stores.muteStore;
  // Declared last, so it is destroyed before the stores.
  std::unique_ptr<telegram::TgDialogsRepository> repository;
};

}  // namespace lumra::testing
