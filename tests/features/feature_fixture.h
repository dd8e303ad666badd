#pragma once

#include <QNetworkAccessManager>
#include <QSettings>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/analytics/analytics_repository.h"
#include "core/db/app_database.h"
#include "core/events/app_events_repository.h"
#include "core/recording_logger.h"
#include "support/test_support.h"
#include "testing/loopback_server/loopback_server.h"

namespace lumra::testing {

// A migrated app database in a fresh folder; `reopen` closes and opens it again, as a new
// start of the app would.
class AppDatabaseFixture {
 public:
  AppDatabaseFixture() { reopen(); }

  core::db::Database& db() { return *_db; }
  std::string path() const { return dir.file("app_local_sqlite.db").toStdString(); }
  void reopen() {
    _db.reset();
    _db = await(core::db::openAppDatabase(path()));
  }
  // The first column of every row `sql` selects, as text.
  std::vector<std::string> column(const std::string& sql) {
    return await(_db->run([sql](core::db::Connection& db) {
      std::vector<std::string> values;
      auto rows = db.query(sql);
      while (rows.step()) values.push_back(rows.isNull(0) ? "NULL" : rows.get<std::string>(0));
      return values;
    }));
  }
  void exec(const std::string& sql) {
    await(_db->run([sql](core::db::Connection& db) { db.exec(sql); }));
  }

  TempDir dir;

 private:
  std::unique_ptr<core::db::Database> _db;
};

// Analytics on, posting every event at once to a capture endpoint on loopback.
class AnalyticsCapture {
 public:
  AnalyticsCapture() {
    _server.routes().Post("/batch/", [](const httplib::Request&, httplib::Response& response) {
      response.set_content(R"({"status":1})", "application/json");
    });
    _server.start();
    analytics = std::make_unique<core::AnalyticsRepository>(
        _logger, _network, _server.url(), core::PostHogClient::Batching{1, std::chrono::hours(1)});
    analytics->init([](const QString& key) -> std::optional<QString> {
      if (key == core::AnalyticsRepository::kApiKeyName) return QStringLiteral("phc_test");
      return std::nullopt;
    });
  }

  // Names of the events posted so far, lifecycle events left out; batches may arrive in any
  // order.
  std::vector<std::string> events() const {
    std::vector<std::string> names;
    for (const auto& event : posted()) names.push_back(event["event"].get<std::string>());
    return names;
  }
  // The properties of each posted event called `name`.
  std::vector<nlohmann::json> propertiesOf(const std::string& name) const {
    std::vector<nlohmann::json> found;
    for (const auto& event : posted())
      if (event["event"] == name) found.push_back(event["properties"]);
    return found;
  }

  void waitForEvents(std::size_t count) const {
    waitUntil([&] { return events().size() >= count; });
  }

  std::unique_ptr<core::AnalyticsRepository> analytics;

 private:
  std::vector<nlohmann::json> posted() const {
    std::vector<nlohmann::json> events;
    for (const auto& request : _server.requests()) {
      if (request.path != "/batch/") continue;
      const auto batch = nlohmann::json::parse(request.body);
      for (const auto& event : batch["batch"])
        if (event["event"] != core::PostHogClient::kApplicationOpened) events.push_back(event);
    }
    return events;
  }

  LoopbackServer _server;
  RecordingLogger _logger;
  QNetworkAccessManager _network;
};

// Every event the bus delivers, in order.
class EventRecorder {
 public:
  explicit EventRecorder(core::AppEventsRepository& events)
      : _subscription(events.eventsStream().listen(
            [this](const core::AppEventPtr& event) { received.push_back(event); })) {}

  void waitFor(std::size_t count) const {
    waitUntil([&] { return received.size() >= count; });
  }

  std::vector<core::AppEventPtr> received;

 private:
  core::Subscription _subscription;
};

}  // namespace lumra::testing
