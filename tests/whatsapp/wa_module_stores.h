/*
 * Builds a chat's feature stores bottom up: the loopback server, the backend client pointed at it,
 * the database, then the suggestion and group stores over these. Suggestions draw on both the
 * backend and the database, groups on the database alone. Requests reaching the server can be read
 * back through suggestionRequests().
 */
#pragma once

#include <QSettings>
#include <QString>
#include <memory>

#include "core/backend/backend_client.h"
#include "core/db/app_database.h"
#include "core/ids/unified_object_id_mapper.h"
#include "features/chat_suggestions/chat_suggestions_repository.h"
#include "features/groups/groups_repository.h"
#include "features/groups/groups_sqlite_ds.h"
#include "support/test_support.h"
#include "testing/feature_fakes/feature_fakes.h"
#include "testing/loopback_server/loopback_server.h"
#include "whatsapp/module/wa_media_cache_repository.h"
#include "whatsapp/module/whatsapp_message_id.h"
#include "whatsapp/module/whatsapp_wid.h"

namespace lumra::whatsapp {

// The feature stores a WhatsApp chat reaches, over a real app database in `folder`, with the
// reply-suggestion backend on loopback answering "Sure!"; the people directory only answers.
struct WaModuleStores {
  // The settings file and app.db both lie in the given folder, so that folder has to outlast this
  // object.
  explicit WaModuleStores(const testing::TempDir& folder)
      : preferences(folder.file("preferences.ini"), QSettings::IniFormat) {
    // The stores read the ids they keep back by kind.
    core::UnifiedObjectIdMapper::registerKind<WhatsappWid>();
    core::UnifiedObjectIdMapper::registerKind<WhatsappMessageId>();
    server.routes().Post("/chat-suggestions", [](const httplib::Request&, httplib::Response& r) {
      r.set_content(R"({"suggestions":[{"messageText":"Sure!"}]})", "application/json");
    });
    // Started once the route is registered and before the backend client below takes the server's
    // address.
    server.start();
    backend = std::make_unique<core::BackendClient>(core::BackendClientOptions{server.url()});
    // Waits for the open to finish, because the stores below dereference the database at once.
    database = testing::await(core::db::openAppDatabase(folder.file("app.db").toStdString()));
    // A separate object from the one handed to suggestions, over the same database, so a test can
    // reach the cached rows directly.
    suggestionsCache = std::make_unique<features::ChatSuggestionsLdsSqlite>(*database);
    suggestions = std::make_unique<features::ChatSuggestionsRepository>(
        std::make_unique<features::ChatSuggestionsRDs>(*backend),
        std::make_unique<features::ChatSuggestionsLdsSqlite>(*database));
    groups = std::make_unique<features::GroupsRepository>(
        std::make_unique<features::GroupsSqliteDs>(*database));
  }

  // The bodies of the suggestion requests the backend received.
  std::vector<nlohmann::json> suggestionRequests() const {
    std::vector<nlohmann::json> bodies;
    // Requests to other paths are skipped; a matching body that is not valid JSON makes parse
    // throw.
    for (const auto& request : server.requests())
      if (request.path == "/chat-suggestions")
        bodies.push_back(nlohmann::json::parse(request.body));
    return bodies;
  }

  testing::LoopbackServer server;
  std::unique_ptr<core::BackendClient> backend;
  // Declared above the stores built on it: members are destroyed in reverse order, so the database
  // goes after them.
  std::unique_ptr<core::db::Database> database;
  std::unique_ptr<features::ChatSuggestionsLdsSqlite> suggestionsCache;
  std::unique_ptr<features::ChatSuggestionsRepository> suggestions;
  std::unique_ptr<features::GroupsRepository> groups;
  testing::FakeParticipants people;
  QSettings preferences;
};

}  // namespace lumra::whatsapp
