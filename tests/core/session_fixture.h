#pragma once

#include <gtest/gtest.h>

#include <QNetworkAccessManager>
#include <QSettings>
#include <QUrlQuery>
#include <memory>

#include "core/analytics/analytics_repository.h"
#include "core/auth/auth_rds.h"
#include "core/auth/auth_repository.h"
#include "core/auth/auth_secure_lds.h"
#include "core/auth/google_oauth_repository.h"
#include "core/auth/refresh_interceptor.h"
#include "core/backend/backend_client.h"
#include "core/backend/request_logger.h"
#include "core/secure_storage/secure_storage.h"
#include "platform/url_opener/local_browser_url_opener.h"
#include "platform/url_opener/recording_url_opener.h"
#include "recording_logger.h"
#include "support/test_support.h"
#include "testing/fake_backend/fake_backend.h"
#include "testing/loopback_server/loopback_server.h"

namespace lumra::testing {

// The loopback address of the authorisation request `authorization`, answered with `query`.
inline QUrl loopback(const QUrl& authorization, const QString& query) {
  QUrl url(QUrlQuery(authorization).queryItemValue("redirect_uri", QUrl::FullyDecoded));
  url.setQuery(query);
  return url;
}

inline QString stateOf(const QUrl& authorization) {
  return QUrlQuery(authorization).queryItemValue("state");
}

// The signed-in system as the global scope wires it, against the fake backend, with
// everything that must survive a restart kept in one folder.
class SessionFixture : public ::testing::Test {
 protected:
  static constexpr auto kPassword = "correct horse battery staple";
  static constexpr auto kClientId = "lumra-test.apps.googleusercontent.com";

  struct App {
    std::unique_ptr<core::SecureStorage> storage;
    std::unique_ptr<core::BackendClient> client;
    std::unique_ptr<core::AuthRDs> authRds;
    std::unique_ptr<core::AuthSecureLDs> authLds;
    std::unique_ptr<core::GoogleOauthRepository> google;
    std::unique_ptr<core::AuthRepository> auth;
  };

  void SetUp() override {
    analyticsServer.routes().Post("/batch/", [](const httplib::Request&, httplib::Response& r) {
      r.set_content(R"({"status":1})", "application/json");
    });
    analyticsServer.start();
    // Every event is posted at once, so tests can wait for it.
    analytics = std::make_unique<core::AnalyticsRepository>(
        analyticsLogger, analyticsNetwork, analyticsServer.url(),
        core::PostHogClient::Batching{1, std::chrono::hours(1)});
    analytics->init([](const QString& key) -> std::optional<QString> {
      return key == core::AnalyticsRepository::kApiKeyName ? std::optional<QString>("phc_test")
                                                           : std::nullopt;
    });
    start();
  }

  // The distinct id of the first analytics event called `name`, once it was posted.
  std::string analyticsUserOf(const std::string& name) {
    std::string id;
    waitUntil([&] {
      for (const auto& request : analyticsServer.requests()) {
        if (request.path != "/batch/") continue;
        const auto batch = nlohmann::json::parse(request.body);
        for (const auto& event : batch["batch"])
          if (event["event"] == name) id = event["properties"]["distinct_id"];
      }
      return !id.empty();
    });
    return id;
  }

  // Builds the scope afresh over the same folder, as a new start of the app would.
  void start() {
    app = {};
    app.storage = std::make_unique<core::SecureStorage>(kPassword, dir.path());
    // Key derivation is deliberately costly; a loaded machine may need a while.
    await(app.storage->init(), 60s);
    app.client = std::make_unique<core::BackendClient>(
        core::BackendClientOptions{QUrl(QString::fromStdString(backend->baseUrl()))});
    app.authRds = std::make_unique<core::AuthRDs>(*app.client);
    app.authLds = std::make_unique<core::AuthSecureLDs>(*app.storage);
    const QUrl fakeGoogle(QString::fromStdString(backend->baseUrl()));
    app.google = std::make_unique<core::GoogleOauthRepository>(
        kClientId, opener, core::GoogleOauthEndpoints{fakeGoogle, fakeGoogle});
    app.auth =
        std::make_unique<core::AuthRepository>(*analytics, *app.authLds, *app.authRds, *app.google);
    await(app.auth->init());
    app.client->addInterceptor(app.auth->refreshInterceptor());
    app.client->addInterceptor(std::make_shared<core::RequestLogger>(
        [this](const QString& line) { logLines.append(line); }));
  }

  void signIn() { await(app.auth->loginWithGoogle()); }

  QCoro::Task<nlohmann::json> getMe() {
    return app.client->getJson(app.client->endpoint("/users", "/me"));
  }

  QByteArray storeFile() const {
    QFile file(app.storage->filePath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  LoopbackServer analyticsServer;
  RecordingLogger analyticsLogger;
  QNetworkAccessManager analyticsNetwork;
  std::unique_ptr<core::AnalyticsRepository> analytics;
  TempDir dir;
  std::unique_ptr<FakeBackend> backend = std::make_unique<FakeBackend>();
  platform::LocalBrowserUrlOpener browser{std::make_unique<platform::RecordingUrlOpener>()};
  // What the "browser" does with the authorisation address; by default, what a user would.
  std::function<void(const QUrl&)> onOpen = [this](const QUrl& url) { browser.openUrl(url); };
  platform::RecordingUrlOpener opener{[this](const QUrl& url) { onOpen(url); }};
  App app;
  QStringList logLines;
};

}  // namespace lumra::testing
