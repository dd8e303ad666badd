/*
 * Checks that the app's settings and sidebar state are kept in an ini file, announced to listeners
 * and reported to analytics. Repositories are built directly over one QSettings object and one
 * analytics repository, and a change is followed along three paths: the stored value, the
 * listener's calls and the events that reach a loopback server. The first two can be checked right
 * after a change, while the events arrive over HTTP and have to be waited for.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QNetworkAccessManager>
#include <QSettings>

#include "core/settings/app_settings_repository.h"
#include "core/settings/sidebar_repository.h"
#include "recording_logger.h"
#include "support/test_support.h"
#include "testing/loopback_server/loopback_server.h"

namespace lumra::core {
namespace {

using ::testing::UnorderedElementsAre;
using namespace std::chrono_literals;

// Preferences in a temporary ini file; analytics on, posting each event to a loopback server.
class SettingsTest : public ::testing::Test {
 protected:
  SettingsTest() {
    server.routes().Post("/batch/", [](const httplib::Request&, httplib::Response&) {});
    server.start();
    // A batch of one posts each event at once; the hour is far longer than a test runs.
    analytics = std::make_unique<AnalyticsRepository>(logger, network, server.url(),
                                                      PostHogClient::Batching{1, 1h});
    // Answers every key name with the same text, so analytics finds the key it asks for.
    analytics->init([](const QString&) -> std::optional<QString> { return "key"; });
  }

  // Flattens the batches received so far into event names, leaving out the application-opened
  // event, which no setting causes. Posting is asynchronous, so callers wait before they compare.
  std::vector<std::string> recordedEvents() const {
    std::vector<std::string> names;
    for (const auto& request : server.requests()) {
      const auto batch = nlohmann::json::parse(request.body);
      for (const auto& event : batch["batch"]) {
        if (event["event"] != PostHogClient::kApplicationOpened) names.push_back(event["event"]);
      }
    }
    return names;
  }

  testing::TempDir dir;
  QSettings preferences{dir.file("preferences.ini"), QSettings::IniFormat};
  testing::LoopbackServer server;
  testing::RecordingLogger logger;
  QNetworkAccessManager network;
  // Declared last and so destroyed first, while the logger, network and server it was given still
  // exist.
  std::unique_ptr<AnalyticsRepository> analytics;
};

TEST_F(SettingsTest, FreshInstallReadsTheDefaults) {
  AppSettingsRepository settings(preferences, *analytics);
  SidebarRepository sidebar(preferences, *analytics);

  EXPECT_FALSE(settings.showMessengerIconAlways());
  EXPECT_TRUE(settings.correctSpellingAutomatically());
  EXPECT_TRUE(settings.checkGrammarWithSpelling());
  EXPECT_TRUE(settings.checkSpellingWhileTyping());
  EXPECT_TRUE(sidebar.sideBarEnabled().value());
  EXPECT_TRUE(preferences.allKeys().isEmpty());  // nothing written until the user changes it
}

TEST_F(SettingsTest, ChangeIsStoredAnnouncedAndRecorded) {
  AppSettingsRepository settings(preferences, *analytics);
  int notified = 0;
  auto subscription = settings.addListener([&] { ++notified; });

  settings.setCheckSpellingWhileTyping(false);
  settings.setShowMessengerIconAlways(true);

  EXPECT_EQ(notified, 2);
  EXPECT_FALSE(settings.checkSpellingWhileTyping());
  EXPECT_TRUE(settings.getBoolValue(AppSettingsRepository::kShowMessengerIconAlways));
  // Writes pending changes out before a second QSettings object opens the same file.
  preferences.sync();
  QSettings reread(dir.file("preferences.ini"), QSettings::IniFormat);
  EXPECT_EQ(reread.value(AppSettingsRepository::kCheckSpellingWhileTyping).toBool(), false);

  // The messenger-icon setting records nothing.
  testing::waitUntil([&] { return !recordedEvents().empty(); });
  // The wait above ends with the first event; this extra time lets an unwanted second one arrive
  // and fail the test.
  testing::pumpEvents(100ms);
  EXPECT_EQ(recordedEvents(),
            std::vector<std::string>{"check_spelling_while_typing_disabled_event"});
}

TEST_F(SettingsTest, SidebarTogglesPersistAndOpenAlwaysRecords) {
  SidebarRepository sidebar(preferences, *analytics);
  std::vector<bool> seen;
  auto subscription = sidebar.sideBarEnabled().listen([&](bool open) { seen.push_back(open); });

  sidebar.toggleSideBar();
  sidebar.toggleSideBar();
  // The sidebar is open again by now (true, false, true), so this call changes nothing and adds no
  // entry to `seen`, yet it still records an event.
  sidebar.openSideBar();

  EXPECT_EQ(seen, (std::vector<bool>{false, true}));
  EXPECT_TRUE(preferences.value(SidebarRepository::kSidebarEnabled).toBool());
  // Three calls give three events. Their order of arrival is not relied on, hence the unordered
  // comparison below.
  testing::waitUntil([&] { return recordedEvents().size() == 3; });
  EXPECT_THAT(recordedEvents(), UnorderedElementsAre("sidebar_close_event", "sidebar_open_event",
                                                     "sidebar_open_event"));

  sidebar.toggleSideBar();
  // Shares the same QSettings object, so the closed state is visible without a sync.
  SidebarRepository reopened(preferences, *analytics);
  EXPECT_FALSE(reopened.sideBarEnabled().value());
}

}  // namespace
}  // namespace lumra::core
