/*
 * Checks how addresses are opened for sign-in: a page on the local fake backend is requested
 * directly, while addresses elsewhere are handed to the next opener. UrlOpenerLog gathers the
 * messages of one logging category while a test runs, so what was logged can be compared with what
 * the backend or the recording opener received. The first test runs a whole sign-in through the
 * platform's own opener.
 */
#include "platform/url_opener/local_browser_url_opener.h"

#include <gtest/gtest.h>

#include <QStringList>

#include "core/auth/google_oauth_repository.h"
#include "core/scope/base_platform.h"
#include "platform/url_opener/recording_url_opener.h"
#include "support/test_support.h"
#include "testing/fake_backend/fake_backend.h"

namespace lumra::testing {
namespace {

// What the opener logs, for the length of one test.
class UrlOpenerLog {
 public:
  UrlOpenerLog() { _previous = qInstallMessageHandler(&UrlOpenerLog::keep); }
  ~UrlOpenerLog() {
    // The old handler returns before the list is cleared, so the next test starts with no lines.
    qInstallMessageHandler(_previous);
    _lines.clear();
  }
  const QStringList& lines() const { return _lines; }

 private:
  static void keep(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (qstrcmp(context.category, "lumra.platform.url_opener") == 0) _lines << text;
    // Every message still goes on to the earlier handler, kept or not, so the usual output is not
    // lost.
    if (_previous) _previous(type, context, text);
  }
  // Static because Qt takes a plain function pointer as its one handler per process. Two live
  // objects would overwrite each other's saved handler, so a test makes just one.
  static inline QtMessageHandler _previous = nullptr;
  static inline QStringList _lines;
};

// The sign-in opener this machine's platform picks: the local run signs in with it.
TEST(LocalBrowserUrlOpenerTest, TheSystemsOpenerFinishesTheFakeGoogleSignInAndLogsTheAddress) {
  UrlOpenerLog log;
  core::ChannelMessenger channels;
  const auto platform = core::BasePlatform::system(channels);
  FakeBackend backend;
  const QUrl google(QString::fromStdString(backend.baseUrl()));
  core::GoogleOauthRepository repository("lumra-test", *platform.signInUrlOpener, {google, google});

  const auto answer = await(repository.loginWithGoogle(), 30s);

  EXPECT_FALSE(answer.idToken.isEmpty());
  EXPECT_EQ(backend.requestCount("/oauth2/v4/token"), 1);
  ASSERT_EQ(log.lines().size(), 1);
  EXPECT_TRUE(log.lines()[0].startsWith("Opening " + google.toString() + "/o/oauth2/v2/auth?"))
      << log.lines()[0].toStdString();
}

TEST(LocalBrowserUrlOpenerTest, AddressesElsewhereGoToTheNextOpenerUnloaded) {
  UrlOpenerLog log;
  auto next = std::make_unique<platform::RecordingUrlOpener>();
  // Taken before the opener is moved away; the move hands over the pointer while the object itself
  // stays in place.
  const auto& opened = next->openedUrls();
  platform::LocalBrowserUrlOpener opener(std::move(next));
  const QList<QUrl> elsewhere = {QUrl("https://accounts.google.com/o/oauth2/v2/auth"),
                                 QUrl("http://example.com/"),
                                 QUrl("mailto:ada@example.com"), QUrl("file:///etc/hostname")};

  for (const auto& url : elsewhere) opener.openUrl(url);

  EXPECT_EQ(opened, elsewhere);
  EXPECT_EQ(log.lines().size(), elsewhere.size());
}

TEST(LocalBrowserUrlOpenerTest, ALocalPageThatFailsIsLogged) {
  UrlOpenerLog log;
  FakeBackend backend;
  platform::LocalBrowserUrlOpener opener(std::make_unique<platform::RecordingUrlOpener>());
  const QUrl page(QString::fromStdString(backend.baseUrl()) + "/o/oauth2/v2/auth");

  opener.openUrl(page);

  // Waits for a second line because the failure, read at index 1, follows the one logged for the
  // opening.
  waitUntil([&] { return log.lines().size() == 2; });
  EXPECT_EQ(backend.requestCount("/o/oauth2/v2/auth"), 1);
  EXPECT_TRUE(log.lines()[1].startsWith("Opening " + page.toString() + " failed:"))
      << log.lines()[1].toStdString();
}

}  // namespace
}  // namespace lumra::testing
