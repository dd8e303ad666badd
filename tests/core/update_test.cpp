/*
 * Drives the update repository first against a fake framework, whose events the tests fire by
 * hand, and then against the appcast framework fed by a loopback HTTP server. In both set-ups init
 * attaches a listener and starts a check, and the framework's events come back as info log
 * entries. The updateAvailable flag is the visible result and follows the before-quit event, not
 * the earlier ones. Restarting takes a separate path, a method channel over the shared messenger.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QNetworkAccessManager>
#include <stdexcept>

#include "core/update/update_repository.h"
#include "platform/appcast_update_framework.h"
#include "recording_logger.h"
#include "support/test_support.h"
#include "testing/loopback_server/loopback_server.h"

namespace lumra::core {
namespace {

using ::testing::ElementsAre;
using namespace std::chrono_literals;
using platform::AppcastItem;

// The update framework at the platform seam: records the set-up calls, fails on request and
// lets the test play the framework's events.
class FakeUpdateFramework final : public platform::UpdateFramework {
 public:
  // Keeps a bare pointer without ownership, so the listener must still be alive when a test fires
  // events through it. The pointer is null until init has run.
  void addListener(platform::UpdaterListener& l) override {
    calls.push_back("addListener");
    listener = &l;
  }
  void removeListener(platform::UpdaterListener&) override { listener = nullptr; }
  void setFeedUrl(const QUrl& url) override {
    calls.push_back("setFeedUrl " + url.toString().toStdString());
    // The call is recorded before the throw, so a refused feed still counts as an attempted step.
    if (failFeed) throw std::runtime_error("feed refused");
  }
  void setScheduledCheckInterval(std::chrono::seconds interval) override {
    calls.push_back("setScheduledCheckInterval " + std::to_string(interval.count()));
  }
  void checkForUpdatesInBackground() override { calls.push_back("checkForUpdatesInBackground"); }

  std::vector<std::string> calls;
  platform::UpdaterListener* listener = nullptr;
  bool failFeed = false;
};

class UpdateRepositoryTest : public ::testing::Test {
 protected:
  testing::RecordingLogger logger;
  FakeUpdateFramework framework;
  ChannelMessenger messenger;
  // Declared after the logger, framework and messenger it is given, so it is built last and
  // destroyed before them.
  UpdateRepository repository{logger, framework, messenger, QUrl("https://static.example/app/")};
};

TEST_F(UpdateRepositoryTest, InitListensSetsTheHourlyFeedAndChecks) {
  repository.init();
  // ElementsAre also checks the order: the listener is attached before the check that may raise
  // events. The feed lands at the host's root, so the "/app/" path of the base URL is replaced,
  // not extended.
  EXPECT_THAT(framework.calls,
              ElementsAre("addListener", "setFeedUrl https://static.example/appcast.xml",
                          "setScheduledCheckInterval 3600", "checkForUpdatesInBackground"));
  EXPECT_TRUE(logger.entries.empty());
}

TEST_F(UpdateRepositoryTest, FailedSetUpIsLoggedAndStopsTheSteps) {
  framework.failFeed = true;
  repository.init();
  // The two calls are addListener and the refused setFeedUrl. The interval and the check are
  // skipped, and the exception ends in the log instead of leaving init.
  EXPECT_EQ(framework.calls.size(), 2u);
  ASSERT_EQ(logger.entries.size(), 1u);
  EXPECT_EQ(logger.entries[0].message, "Error while checking for updates");
  EXPECT_EQ(logger.entries[0].error, "feed refused");
}

TEST_F(UpdateRepositoryTest, EveryEventIsLoggedAndOnlyBeforeQuitShowsTheUpdate) {
  repository.init();
  auto& events = *framework.listener;
  const AppcastItem item{"Version 1.2.0", "1.2.0", QUrl("http://x/u.zip"), 0};

  events.onUpdaterError(QStringLiteral("offline"));
  // An appcast is logged by its number of items, here 2, and a missing one as "null".
  events.onUpdaterCheckingForUpdate(platform::Appcast{{item, item}});
  events.onUpdaterCheckingForUpdate(std::nullopt);
  events.onUpdaterUpdateAvailable(item);
  events.onUpdaterUpdateNotAvailable(std::nullopt);
  events.onUpdaterUpdateDownloaded(item);
  // Even a finished download leaves the flag down.
  EXPECT_FALSE(repository.updateAvailable().value());

  // This event raises the flag without needing an item, so the repository must accept nullopt
  // here.
  events.onUpdaterBeforeQuitForUpdate(std::nullopt);
  EXPECT_TRUE(repository.updateAvailable().value());
  EXPECT_THAT(
      logger.messages(LogLevel::info),
      ElementsAre("onUpdaterError: offline", "onUpdaterCheckingForUpdate: 2",
                  "onUpdaterCheckingForUpdate: null", "onUpdaterUpdateAvailable: Version 1.2.0",
                  "onUpdaterUpdateNotAvailable: null", "onUpdaterUpdateDownloaded: Version 1.2.0",
                  "onUpdaterBeforeQuitForUpdate: null"));
}

TEST_F(UpdateRepositoryTest, RestartAsksTheHostAndLogsAFailure) {
  std::vector<MethodCall> calls;
  MethodChannel host(UpdateRepository::kRestartChannel, messenger);
  host.setMethodCallHandler([&](const MethodCall& call, MethodResult result) {
    calls.push_back(call);
    result.success();
  });
  testing::await(repository.updateAndRestart());
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].method, "restart");
  EXPECT_TRUE(calls[0].arguments.is_null());
  EXPECT_TRUE(logger.entries.empty());

  host.setMethodCallHandler([](const MethodCall&, MethodResult result) {
    result.error("RESTART_FAILED", "Cannot relaunch");
  });
  testing::await(repository.updateAndRestart());
  // With the handler removed nobody answers the call, which must count as a failure too and gives
  // the second log entry. Neither failure reaches the caller, since await would otherwise throw
  // and end the test.
  host.setMethodCallHandler(nullptr);
  testing::await(repository.updateAndRestart());

  ASSERT_EQ(logger.entries.size(), 2u);
  for (const auto& entry : logger.entries) EXPECT_EQ(entry.message, "Error while restarting");
  EXPECT_EQ(logger.entries[0].error, "RESTART_FAILED: Cannot relaunch");
}

// The Linux stand-in against an appcast served on loopback.
class AppcastUpdateFrameworkTest : public ::testing::Test {
 protected:
  static constexpr char kUpdateBytes[] = "new release";

  AppcastUpdateFrameworkTest() {
    // The body is built when a request arrives, so server.url is asked only after the server has
    // started.
    server.routes().Get("/appcast.xml", [this](const httplib::Request&, httplib::Response& r) {
      const auto enclosure = [this](const char* version, const char* file, size_t length) {
        return QStringLiteral(
                   R"(<enclosure url="%1" sparkle:version="%2" length="%3" type="application/octet-stream"/>)")
            .arg(server.url(file).toString(), version)
            .arg(length)
            .toStdString();
      };
      // The newest release stands in the middle, so taking simply the first or last item would
      // fail the test. Its length is the true size of the download, 11 bytes, because sizeof also
      // counts the terminating null and 1 is subtracted. The other two files have no route.
      r.set_content(
          R"(<?xml version="1.0"?><rss version="2.0" xmlns:sparkle="http://appcast.example/xml-namespaces/sparkle"><channel>)"
          "<item><title>Version 1.1.0</title>" +
              enclosure("1.1.0", "/old.zip", 3) + "</item><item><title>Version 1.2.0</title>" +
              enclosure("1.2.0", "/new.zip", sizeof(kUpdateBytes) - 1) +
              "</item><item><title>Broken</title>" + enclosure("0.9", "/broken.zip", 999) +
              "</item></channel></rss>",
          "application/rss+xml");
    });
    server.routes().Get("/new.zip", [](const httplib::Request&, httplib::Response& r) {
      r.set_content(kUpdateBytes, "application/octet-stream");
    });
    server.start();
  }

  testing::LoopbackServer server;
  QNetworkAccessManager network;
  testing::RecordingLogger logger;
  ChannelMessenger messenger;
};

TEST_F(AppcastUpdateFrameworkTest, NewerReleaseIsDownloadedAndShowsTheUpdate) {
  platform::AppcastUpdateFramework framework(network, QVersionNumber(1, 0));
  UpdateRepository repository(logger, framework, messenger, server.url());
  repository.init();

  // Feed and file arrive asynchronously. The flag goes up at the end of the chain, so once it is
  // set the earlier events are in the log as well.
  testing::waitUntil([&] { return repository.updateAvailable().value(); });
  EXPECT_TRUE(framework.scheduled());
  // Both 1.1.0 and 1.2.0 are newer than the running 1.0; the higher one is offered, and it alone
  // is reported as downloaded.
  EXPECT_THAT(
      logger.messages(LogLevel::info),
      ElementsAre("onUpdaterCheckingForUpdate: 3", "onUpdaterUpdateAvailable: Version 1.2.0",
                  "onUpdaterUpdateDownloaded: Version 1.2.0",
                  "onUpdaterBeforeQuitForUpdate: Version 1.2.0"));
}

TEST_F(AppcastUpdateFrameworkTest, UpToDateAndFailuresEndWithoutAnUpdate) {
  struct Case {
    QVersionNumber running;
    QString feedHost;
    QString lastEntry;
  };
  // A server without routes answers the feed request with an error status, which produces the
  // failed download of the second case.
  testing::LoopbackServer emptyHost;
  emptyHost.start();
  // QVersionNumber does not treat 1.2 and 1.2.0 as equal, so the first case also requires that a
  // trailing zero does not pass for an update.
  const std::vector<Case> cases{
      {QVersionNumber(1, 2), server.url().toString(),
       "onUpdaterUpdateNotAvailable: Version 1.2 is the newest version available"},
      {QVersionNumber(1, 0), emptyHost.url().toString(), "onUpdaterError: Feed download failed"},
  };
  for (const auto& c : cases) {
    // A fresh log for each case keeps the wait below from matching an entry left by the previous
    // one.
    testing::RecordingLogger log;
    platform::AppcastUpdateFramework framework(network, c.running);
    UpdateRepository repository(log, framework, messenger, QUrl(c.feedHost));
    repository.init();
    testing::waitUntil([&] {
      const auto infos = log.messages(LogLevel::info);
      // Only the beginning is compared, so further text may follow the expected message.
      return !infos.empty() && infos.back().startsWith(c.lastEntry);
    });
    EXPECT_FALSE(repository.updateAvailable().value());
  }
}

}  // namespace
}  // namespace lumra::core
