/*
 * Adds an event bus, drafts and mute settings to the base stores and wires WhatsApp repositories
 * to them. The base constructor runs first, so its database is open when the drafts are built over
 * it. Once constructed, dialogs() and participants() each make a new repository per call for the
 * given client, over the same shared stores.
 */
#pragma once

#include <QNetworkAccessManager>
#include <memory>

#include "core/analytics/analytics_repository.h"
#include "core/events/app_events_repository.h"
#include "features/drafts/drafts_repository.h"
#include "features/drafts/drafts_sqlite_ds.h"
#include "features/notifications/notification_filter_repository.h"
#include "tests/whatsapp/wa_module_stores.h"
#include "whatsapp/module/wa_dialogs_repository.h"
#include "whatsapp/module/wa_participants_repository.h"

namespace lumra::whatsapp {

// Everything the WhatsApp repositories are built over, as the root scope builds them: the
// feature stores, the event bus, drafts on the app database and mute settings in memory.
struct WaDialogsStores : WaModuleStores {
  struct SilentLogger final : core::AppLogger {
    void log(core::LogEntry) override {}
  };

  explicit WaDialogsStores(const testing::TempDir& folder)
      : WaModuleStores(folder), cacheFolder(folder.file("whatsapp_cache")) {
    drafts = std::make_unique<features::DraftsRepository>(
        events, std::make_unique<features::DraftsSqliteDs>(*database));
    muteStore = std::make_unique<features::NotificationFilterRepository>(
        analytics, std::make_unique<testing::MemoryNotificationFilterDs>(), [] { return false; });
    // Waits for the initialisation, so the constructor returns only once the mute store has
    // finished it.
    testing::await(muteStore->init());
  }
  // Runs before the members are destroyed, so the analytics the mute store was built with still
  // exists during dispose().
  ~WaDialogsStores() { muteStore->dispose(); }

  // The caller owns the result; it gets the same cache folder as participants().
  std::unique_ptr<WaDialogsRepository> dialogs(WhatsappClient& client) {
    return std::make_unique<WaDialogsRepository>(
        events, *suggestions,
        WhatsappDialogServices{.client = client,
                               .groups = *groups,
                               .people = people,
                               .network = network,
                               .applicationSupportFolder = cacheFolder},
        *drafts, cacheFolder, *muteStore, preferences);
  }
  std::unique_ptr<WaParticipantsRepository> participants(WhatsappClient& client) {
    return std::make_unique<WaParticipantsRepository>(client, cacheFolder, people, network);
  }

  QString cacheFolder;
  core::AppEventsRepository events;
  QNetworkAccessManager network;
  SilentLogger logger;
  // Must stay declared below logger and network: members are initialised in declaration order, and
  // this one takes both.
  core::AnalyticsRepository analytics{logger, network, QUrl()};
  std::unique_ptr<features::DraftsRepository> drafts;
  std::unique_ptr<features::NotificationFilterRepository> muteStore;
};

}  // namespace lumra::whatsapp
