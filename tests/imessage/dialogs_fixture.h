/*
 * Supplies what a test needs to run an IMessageDialogsRepository over real feature stores and
 * seeded chats. DialogsStores builds the stores on one database and counts the unread-count events
 * on the bus it hands to drafts and dialogs. DialogsFixture owns one such set and lends it to the
 * repository through services(). A test seeds rows with addPersonalChat, calls makeDialogs with a
 * client and reads the result with titles.
 */
#pragma once

#include <QNetworkAccessManager>
#include <memory>
#include <vector>

#include "chat_messages_fixture.h"
#include "core/analytics/analytics_repository.h"
#include "core/events/app_event.h"
#include "core/events/app_events_repository.h"
#include "features/drafts/drafts_repository.h"
#include "features/drafts/drafts_sqlite_ds.h"
#include "features/groups/groups_repository.h"
#include "features/groups/groups_sqlite_ds.h"
#include "features/notifications/notification_filter_repository.h"
#include "imessage/module/imessage_dialogs_repository.h"
#include "imessage/module/imessage_participants_repository.h"

namespace lumra::imessage {

// The feature stores the root scope gives the dialogs, over `database`, with an event bus that
// counts the unread-count events.
struct DialogsStores {
  DialogsStores(core::db::Database& database, core::AppLogger& logger) : analytics(logger, network, QUrl()) {
    groups = std::make_unique<features::GroupsRepository>(
        std::make_unique<features::GroupsSqliteDs>(database));
    drafts = std::make_unique<features::DraftsRepository>(
        events, std::make_unique<features::DraftsSqliteDs>(database));
    // Unlike the other two stores, this one isn't given `database`, and its callback answers false
    // every time.
    muteStore = std::make_unique<features::NotificationFilterRepository>(
        analytics, std::make_unique<testing::MemoryNotificationFilterDs>(), [] { return false; });
    // Waiting here means the constructor returns only once init has finished.
    testing::await(muteStore->init());
    // The lambda keeps `this`, so the object must stay where it was built.
    unreadEvents = events.eventsStream().listen([this](const core::AppEventPtr& event) {
      if (dynamic_cast<const core::UpdatedUnreadCount*>(event.get())) ++unreadCountEvents;
    });
  }
  // Runs before any member is destroyed, while the analytics given to the store still exists.
  ~DialogsStores() { muteStore->dispose(); }

  // Members are destroyed in reverse order, so the stores and the subscription go before the bus
  // and analytics declared above them.
  core::AppEventsRepository events;
  QNetworkAccessManager network;
  core::AnalyticsRepository analytics;
  std::unique_ptr<features::GroupsRepository> groups;
  std::unique_ptr<features::DraftsRepository> drafts;
  std::unique_ptr<features::NotificationFilterRepository> muteStore;
  core::Subscription unreadEvents;
  int unreadCountEvents = 0;
};

// The dialogs over a started Trivane on the simulated Messages app.
class DialogsFixture : public ChatMessagesFixture {
 protected:
  IMessageDialogsServices services() {
    return {.logger = logger,
            .people = people,
            .groups = *stores.groups,
            .notificationFilter = *stores.muteStore,
            .chatSuggestions = *suggestions,
            .drafts = *stores.drafts,
            .events = stores.events,
            .analytics = stores.analytics,
            .windowFocus = focus,
            .clock = clock};
  }
  // The repository gets a raw pointer to `participants`, which stays owned here. A second call
  // replaces that object, so drop the earlier repository first.
  std::unique_ptr<IMessageDialogsRepository> makeDialogs(Trivane& client) {
    participants = std::make_unique<IMessageParticipantsRepository>(client, people);
    return std::make_unique<IMessageDialogsRepository>(client, participants.get(), services());
  }

  // A one-to-one chat with `address` whose newest message is `at`; answers its row.
  std::int64_t addPersonalChat(const std::string& address, const QDateTime& at,
                               const std::string& text = "hello", bool fromMe = false) {
    // The handle comes first because both the chat and an incoming message refer to its row.
    const auto handleRow = messages().addHandle({address});
    const auto chat = messages().addChat(
        {.guid = "iMessage;-;" + address, .chatIdentifier = address, .handles = {handleRow}});
    messages().addMessage({.guid = "G" + std::to_string(++_rows),
                           .chats = {chat},
                           .date = testing::messagesDate(at),
                           .text = text,
                           .handleId = fromMe ? 0 : handleRow,
                           .isFromMe = fromMe});
    return chat;
  }

  // Titles of the listed dialogs, in order.
  static QStringList titles(IMessageDialogsRepository& dialogs) {
    QStringList shown;
    for (const auto& dialog : *dialogs.dialogs().value())
      shown << dialog->primaryInfo()->title().value_or("?");
    return shown;
  }

  // Built before SetUp runs, so the base constructor must already have set `database`.
  DialogsStores stores{*database, logger};
  std::unique_ptr<IMessageParticipantsRepository> participants;

 private:
  int _rows = 0;
};

}  // namespace lumra::imessage
