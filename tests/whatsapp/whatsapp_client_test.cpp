#include "whatsapp/client/whatsapp_client.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSysInfo>
#include <QWebSocketServer>
#include <functional>

#include "core/utils/app_window_listener.h"
#include "support/test_support.h"
#include "testing/fake_whatsapp_page/fake_whatsapp_page.h"
#include "testing/manual_clock/manual_clock.h"
#include "tests/whatsapp/browser_test_support.h"
#include "tests/whatsapp/chromium_processes.h"
#include "tests/whatsapp/whatsapp_client_fixture.h"
#include "whatsapp/client/cdp/browser.h"
#include "whatsapp/client/local_auth.h"
#include "whatsapp/client/page_request_errors.h"
#include "whatsapp/client/puppeteer_local_storage_sqlite.h"

namespace lumra::whatsapp {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using testing::await;
using testing::waitUntil;

// "ready", or the text init failed with.
QCoro::Task<> recordInit(WhatsappClient& client, std::shared_ptr<QString> outcome) {
  try {
    auto starting = client.init();
    co_await std::move(starting);
    *outcome = "ready";
  } catch (const std::exception& error) {
    *outcome = QString::fromUtf8(error.what());
  }
}

TEST_F(WhatsappClientTest, AFreshStartShowsTheQrCodeAndPairingMakesItReady) {
  auto& client = newClient();
  auto started = std::make_shared<bool>(false);
  startInit(client, started);
  // Before the worker announced its port: logout does nothing, an evaluation waits.
  client.logout();
  auto early = client.evaluate<int>("() => 6 * 7");

  waitUntil([&] { return client.qrCodeNotifier().value().has_value(); }, kDeadline);
  noteBrowser();
  EXPECT_TRUE(client.qrCodeNotifier().value()->startsWith("ref-1,"));
  // The page may show its code before it says it needs authentication.
  waitUntil([&] { return !eventsOf<AuthenticationFailureEvent>().empty(); }, kDeadline);
  EXPECT_EQ(eventsOf<AuthenticationFailureEvent>()[0].payload, "Need authentication");
  EXPECT_EQ(run(std::move(early)), 42);
  EXPECT_FALSE(*started);
  const auto address = storedAddress();
  ASSERT_TRUE(address.has_value());
  EXPECT_TRUE(address->startsWith("ws://127.0.0.1:"));
  EXPECT_TRUE(QFile::exists(QDir(dataPath()).filePath("launched-browsers")));

  // A QR code left unscanned too long is refreshed.
  run(client.evaluate("() => window.fake.setState('UNPAIRED_IDLE')"));
  waitUntil([&] { return client.qrCodeNotifier().value()->startsWith("ref-2,"); }, kDeadline);

  run(client.evaluate("() => window.fake.pair()"));
  waitUntil([&] { return *started; }, kDeadline);
  EXPECT_EQ(eventsOf<ReadyEvent>().size(), 1u);
  EXPECT_FALSE(client.qrCodeNotifier().value().has_value());

  // Replies in any order reach their own callers; a throw fails only its caller.
  auto slow = client.evaluate<int>("() => new Promise((resolve) => { window.release = resolve; })");
  auto fast = client.evaluate<QString>("() => 'fast'");
  EXPECT_EQ(run(std::move(fast)), "fast");
  run(client.evaluate("() => window.release(1)"));
  EXPECT_EQ(run(std::move(slow)), 1);
  EXPECT_THROW(
      {
        try {
          run(client.evaluate("() => { throw new Error('boom'); }"));
        } catch (const core::Error& error) {
          EXPECT_STREQ(error.what(), "Error: boom");
          throw;
        }
      },
      core::Error);
  EXPECT_THROW(run(client.evaluate<int>("() => 'text'")), core::TypeError);
  EXPECT_EQ(run(client.evaluate<int>("(a, b) => a + b", {2, 3})), 5);
  EXPECT_THROW(run(client.downloadMessageMedia("true_1@c.us_M1", cache.path())), core::Error);
  EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();

  destroyAndWait(client);
}

TEST_F(WhatsappClientTest, AClosedPageIsRelaunchedAndAnOldWorkerIsReplacedAfterElevenMinutes) {
  auto& client = signedInClient();
  const auto address = storedAddress();
  ASSERT_EQ(webClientTabs().size(), 1u);

  // An operation on a closed page relaunches it first, in the same browser.
  auto own = run(cdp::Browser::connect(*address));
  run(own->closeTarget(webClientTabs()[0].targetId));
  EXPECT_EQ(run(client.evaluate<int>("() => 1 + 1")), 2);
  EXPECT_EQ(eventsOf<ReadyEvent>().size(), 2u);
  EXPECT_EQ(storedAddress(), address);
  const auto before = tabIds();
  ASSERT_EQ(before.size(), 1u);

  clock.advance(10min + 59s);
  run(client.checkConnection());
  EXPECT_EQ(eventsOf<ReadyEvent>().size(), 2u);
  EXPECT_EQ(tabIds(), before);

  // A stray tab beside ours: the new worker closes both and opens exactly one.
  const auto stray = run(own->newPage())->targetId();
  own->disconnect();
  clock.advance(11min);
  run(client.checkConnection());
  EXPECT_EQ(eventsOf<ReadyEvent>().size(), 3u);
  EXPECT_EQ(storedAddress(), address);
  const auto after = tabIds();
  ASSERT_EQ(after.size(), 1u);
  EXPECT_NE(after[0], before[0]);
  EXPECT_NE(after[0], stray);
  EXPECT_EQ(run(client.evaluate<int>("() => 2 + 2")), 4);

  destroyAndWait(client);
}

TEST_F(WhatsappClientTest, AStoredAddressNotOfOurBrowserLeadsToANewLaunch) {
  // Its files say a browser of ours announced this address, but it is gone; at the second
  // address another process listens now.
  QWebSocketServer stranger("stranger", QWebSocketServer::NonSecureMode);
  ASSERT_TRUE(stranger.listen(QHostAddress::LocalHost, 0));
  int strangerConnections = 0;
  QObject::connect(&stranger, &QWebSocketServer::newConnection, [&] { ++strangerConnections; });
  const QStringList staleAddresses = {
      "ws://127.0.0.1:1/devtools/browser/gone",
      QStringLiteral("ws://127.0.0.1:%1/devtools/browser/stale").arg(stranger.serverPort()),
  };
  for (const auto& stale : staleAddresses) {
    SCOPED_TRACE(stale.toStdString());
    PuppeteerLocalStorageSqlite(database()).setUrl(stale);
    QDir().mkpath(profile());
    QFile announced(QDir(profile()).filePath("DevToolsActivePort"));
    ASSERT_TRUE(announced.open(QIODevice::WriteOnly));
    const QUrl url(stale);
    announced.write(QStringLiteral("%1\n%2").arg(url.port()).arg(url.path()).toUtf8());
    announced.close();
    // The lock of a browser long gone names a process id that another program has now.
    const auto lock = QDir(profile()).filePath("SingletonLock");
    QFile::remove(lock);
    ASSERT_TRUE(QFile::link(QStringLiteral("%1-%2")
                                .arg(QSysInfo::machineHostName())
                                .arg(QCoreApplication::applicationPid()),
                            lock));

    events.clear();
    auto& client = newClient();
    startInit(client, std::make_shared<bool>(false));
    waitFor<QrReceivedEvent>(1);
    noteBrowser();
    EXPECT_NE(storedAddress(), stale);
    EXPECT_EQ(webClientTabs().size(), 1u);
    destroyAndWait(client);
  }
  EXPECT_EQ(strangerConnections, 0);
}

TEST_F(WhatsappClientTest, SigningOutDeletesTheProfileAndShowsANewQrCode) {
  auto& client = signedInClient();
  const auto codesBefore = eventsOf<QrReceivedEvent>().size();
  client.logout();
  waitFor<LogoutEvent>(1);
  waitUntil([&] { return eventsOf<QrReceivedEvent>().size() > codesBefore; }, kDeadline);
  EXPECT_EQ(eventsOf<LogoutEvent>().size(), 1u);
  EXPECT_EQ(eventsOf<LogoutEvent>()[0].payload, LogoutReason::logout);
  // The QR code comes after the sign-out.
  std::size_t logoutAt = 0, qrAt = 0;
  for (std::size_t i = 0; i < events.size(); ++i) {
    if (std::holds_alternative<LogoutEvent>(events[i])) logoutAt = i;
    if (std::holds_alternative<QrReceivedEvent>(events[i])) qrAt = i;
  }
  EXPECT_LT(logoutAt, qrAt);
  waitUntil([&] { return client.qrCodeNotifier().value().has_value(); }, kDeadline);
  EXPECT_EQ(run(client.evaluate("() => localStorage.getItem('fake.paired')")), json());

  destroyAndWait(client);
}

TEST_F(WhatsappClientTest, AFailedLaunchEndsOnlyOurOwnStaleBrowser) {
  // A browser of an earlier run still holds our profile, unreachable at any stored address;
  // a browser on another profile was recorded once too, and is not ours to end.
  QDir().mkpath(dataPath());
  auto stale = run(cdp::Browser::launch({.executablePath = "/usr/bin/chromium",
                                         .args = {},
                                         .userDataDir = profile(),
                                         .timeout = kDeadline}));
  testing::TempDir elsewhere;
  auto other = run(cdp::Browser::launch({.executablePath = "/usr/bin/chromium",
                                         .args = {},
                                         .userDataDir = elsewhere.path(),
                                         .timeout = kDeadline}));
  const auto otherGroups = testing::browserGroups(elsewhere.path());
  noteBrowser();
  QFile record(QDir(dataPath()).filePath("launched-browsers"));
  ASSERT_TRUE(record.open(QIODevice::WriteOnly));
  record.write(QByteArray::number(stale->processId()) + "\n" +
               QByteArray::number(other->processId()) + "\n");
  record.close();
  stale->disconnect();
  stale.reset();

  auto& client = newClient();
  startInit(client, std::make_shared<bool>(false));
  waitFor<QrReceivedEvent>(1);
  noteBrowser();
  EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
  EXPECT_GT(testing::processesIn(otherGroups), 0);
  destroyAndWait(client);
  run(other->close());
}

TEST_F(WhatsappClientTest, ABrowserThatNeverStartsFailsClearlyAfterBoundedAttempts) {
  auto options = this->options();
  options.puppeteerOptions.executablePath = cache.file("no-such-browser");
  auto& client = newClient(options);
  EXPECT_THROW(run(client.checkConnection()), core::StateError);
  auto init = std::make_shared<QString>();
  pending.push_back(recordInit(client, init));
  waitUntil([&] { return !init->isEmpty(); }, kDeadline);
  EXPECT_TRUE(init->startsWith("The browser could not be started after 3 attempts: "))
      << init->toStdString();
  // Reported once, with the same error.
  EXPECT_EQ(errors, QStringList{*init});
}

// A request must not run late, or twice: neither after its caller gave up, nor on the next
// worker after the one it waited for failed to start. Its caller learns it never ran.
TEST_F(WhatsappClientTest, ARequestLeftBehindNeverRunsLate) {
  const QString browserLink = cache.file("chromium");
  const auto linkBrowser = [&] { ASSERT_TRUE(QFile::link("/usr/bin/chromium", browserLink)); };
  struct Case {
    const char* name;
    std::function<void()> prepare;                 // before the client starts
    std::function<void(WhatsappClient&)> started;  // before the request
    std::chrono::milliseconds timeout;
    std::function<void()> recover;  // once the request has failed: let a worker start
  };
  const auto noStep = [](WhatsappClient&) {};
  const std::vector<Case> cases = {
      {"its caller timed out while it waited for the port",
       [&] {
         linkBrowser();
         fakePage.holdScript();
       },
       noStep, 300ms, [&] { fakePage.releaseScript(); }},
      // It fails at once, not after the reply time-out.
      {"it was queued while the start-up failed", [] {}, noStep, WhatsappClient::kReplyTimeout,
       linkBrowser},
      // The worker took it, then waits for the page it relaunches after the page's sign-out,
      // which does not load.
      {"its caller timed out while the worker relaunched the page", linkBrowser,
       [&](WhatsappClient& client) {
         waitUntil([&] { return client.qrCodeNotifier().value().has_value(); }, kDeadline);
         noteBrowser();
         run(client.evaluate("() => { window.AuthStore.Cmd.trigger('logout'); }"));
         fakePage.holdScript();
       },
       300ms, [&] { fakePage.releaseScript(); }},
  };
  auto options = this->options();
  options.puppeteerOptions.executablePath = browserLink;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QFile::remove(browserLink);
    errors.clear();
    c.prepare();
    auto& client = newClient(options);
    startInit(client, std::make_shared<bool>(false));
    c.started(client);
    auto late = client.evaluate("() => { window.lateRuns = (window.lateRuns ?? 0) + 1; }",
                                json::array(), c.timeout);
    EXPECT_THROW(run(std::move(late)), RequestNotRunError);
    c.recover();
    if (!errors.isEmpty()) startInit(client, std::make_shared<bool>(false));
    waitUntil([&] { return client.qrCodeNotifier().value().has_value(); }, kDeadline);
    noteBrowser();
    EXPECT_EQ(run(client.evaluate<int>("() => window.lateRuns ?? 0")), 0);
    destroyAndWait(client);
  }
}

// The page outlives a page call that ran out of time: its send may go out yet, so the caller
// learns the outcome is unknown, and a send again under its id answers that same send.
TEST_F(WhatsappClientTest, ASendHeldPastThePageCallLimitAndSentAgainLeavesOneMessage) {
  auto options = this->options();
  options.web.pageCallTimeout = 1s;
  auto& client = signedInClient(options);
  const auto fake = [&](const QString& expression, json args = json::array()) {
    return run(client.evaluate("(...args) => window.fake." + expression, std::move(args)));
  };
  const auto chat = fake("addChat({ id: '4915100000001@c.us' })").get<QString>();
  struct Case {
    const char* name;
    bool releaseFirst;  // else the send again waits for the held one
  };
  int number = 0;
  for (const auto& c : {Case{"released before it is sent again", true},
                        Case{"sent again while it is held", false}}) {
    SCOPED_TRACE(c.name);
    const auto text = QStringLiteral("held %1").arg(++number);
    const auto sendId = WhatsappClient::newSendId();
    fake("holdSends()");
    EXPECT_THROW(run(client.sendMessage(chat, text, std::nullopt, sendId)), OutcomeUnknownError);
    if (c.releaseFirst) fake("releaseSends()");
    auto again = client.sendMessage(chat, text, std::nullopt, sendId);
    if (!c.releaseFirst) fake("releaseSends()");
    const auto sent = run(std::move(again));
    ASSERT_TRUE(sent.has_value());
    EXPECT_EQ(sent->id.id, sendId);
    EXPECT_EQ(fake("countBodies(args[0])", {text}), 1);
  }
  destroyAndWait(client);
}

// A connection check more than ten minutes on starts a new worker while the first start still
// waits for the QR scan: both callers learn the outcome.
TEST_F(WhatsappClientTest, ASecondStartAnswersTheFirstCallerToo) {
  auto& client = newClient();
  auto first = std::make_shared<bool>(false);
  startInit(client, first);
  waitFor<QrReceivedEvent>(1);
  noteBrowser();
  clock.advance(11min);
  auto checked = std::make_shared<bool>(false);
  pending.push_back([](WhatsappClient& client, std::shared_ptr<bool> done) -> QCoro::Task<> {
    co_await client.checkConnection();
    *done = true;
  }(client, checked));
  waitFor<QrReceivedEvent>(2);
  run(client.evaluate("() => window.fake.pair()"));
  waitUntil([&] { return *first && *checked; }, kDeadline);
  destroyAndWait(client);
}

// Replies of a replaced worker are never delivered, so its callers learn that at once.
TEST_F(WhatsappClientTest, AReplacedWorkersPendingRequestsFailAtOnce) {
  auto& client = signedInClient();
  auto never = client.evaluate("() => new Promise(() => {})");
  clock.advance(11min);
  run(client.checkConnection());
  try {
    run(std::move(never));
    ADD_FAILURE() << "the request did not fail";
  } catch (const OutcomeUnknownError& error) {
    // It was in the old page, which might have finished it.
    EXPECT_STREQ(error.what(), "The WhatsApp worker was replaced before it answered");
  }
  EXPECT_EQ(run(client.evaluate<int>("() => 3")), 3);
  destroyAndWait(client);
}

// However far the client got, destroying it leaves no browser of ours running, even when the
// client goes right after.
TEST_F(WhatsappClientTest, DestroyLeavesNoBrowserOfOursRunning) {
  struct Case {
    const char* name;
    std::function<void(WhatsappClient&)> reach;
    QString executable = QStringLiteral("/usr/bin/chromium");
  };
  const std::vector<Case> cases = {
      {"signed in",
       [&](WhatsappClient& client) { run(client.evaluate("() => window.fake.pair()")); }},
      {"still starting: the page has not loaded",
       [&](WhatsappClient&) { waitUntil([&] { return storedAddress().has_value(); }, kDeadline); }},
      {"on a browser reused by a new worker",
       [&](WhatsappClient& client) {
         const auto address = storedAddress();
         clock.advance(11min);
         pending.push_back(client.checkConnection());
         waitFor<QrReceivedEvent>(2);
         EXPECT_EQ(storedAddress(), address);
       }},
      {"still launching: the browser has not started yet",
       [&](WhatsappClient&) {
         waitUntil([&] { return QFile::exists(launchStarted()); }, kDeadline);
       },
       slowBrowser()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    events.clear();
    const bool starting = c.name == cases[1].name;
    const bool launching = c.name == cases[3].name;
    if (starting) fakePage.holdScript();
    auto options = this->options();
    options.puppeteerOptions.executablePath = c.executable;
    auto& client = newClient(options);
    startInit(client, std::make_shared<bool>(false));
    if (!starting && !launching) waitFor<QrReceivedEvent>(1);
    c.reach(client);
    noteBrowser();
    ASSERT_GT(testing::processesIn(browsers), 0);
    destroyAndWait(client);
    fakePage.releaseScript();
    // The profile keeps the pairing, the database the address: the next case starts signed out,
    // with no launches recorded, and an address stored is its own browser's.
    ASSERT_TRUE(QDir(dataPath()).removeRecursively());
    ASSERT_TRUE(QFile::remove(database()));
  }
}

// Its worker may take seconds to end, as here where it still waits for its browser to start:
// the window does not wait for it, and the browser it launched ends.
TEST_F(WhatsappClientTest, AClientGoingDuringALaunchHoldsNothingUpAndLeavesNoBrowser) {
  auto options = this->options();
  options.puppeteerOptions.executablePath = slowBrowser();
  auto& client = newClient(options);
  startInit(client, std::make_shared<bool>(false));
  waitUntil([&] { return QFile::exists(launchStarted()); }, kDeadline);
  noteBrowser();
  ASSERT_GT(testing::processesIn(browsers), 0);

  QElapsedTimer going;
  going.start();
  clients.clear();
  // Joining the worker took seconds; the bound leaves room for a loaded machine.
  EXPECT_LT(going.elapsed(), 500) << "the GUI thread waited for the worker";
  waitUntil([&] { return testing::processesIn(browsers) == 0; }, kDeadline);
}

// A browser whose start outlasts the app's close would hold the profile after the app, and
// every later start would fail on it: it is on record from the moment it runs, and a close
// ends it then and there instead of waiting for it to come up.
TEST_F(WhatsappClientTest, ADestroyDuringALongLaunchEndsTheBrowserAtOnce) {
  const auto pause =
      std::chrono::duration_cast<std::chrono::seconds>(core::AppWindowListener::kCloseTimeout + 5s);
  auto options = this->options();
  options.puppeteerOptions.executablePath = slowBrowser(pause);
  auto& client = newClient(options);
  startInit(client, std::make_shared<bool>(false));
  waitUntil([&] { return QFile::exists(launchStarted()); }, kDeadline);
  noteBrowser();
  ASSERT_GT(testing::processesIn(browsers), 0);
  // Still the wrapper: the browser has announced nothing yet.
  EXPECT_NO_THROW(waitUntil(
      [&] {
        return testing::recordsAnyOf(QDir(dataPath()).filePath("launched-browsers"), browsers);
      },
      pause / 2))
      << "the starting browser is not on record";

  QElapsedTimer closing;
  closing.start();
  destroyAndWait(client);
  EXPECT_LT(closing.elapsed(),
            std::chrono::milliseconds(core::AppWindowListener::kCloseTimeout).count());
}

// The running browser writes its profile folder again at once; a file of our own in it shows
// whether the folder was deleted. The QR code shows before the worker announces its port, and a
// sign-out sent before that goes nowhere: an answered evaluation shows the port is known.
TEST_F(WhatsappClientTest, SigningOutFromTheQrScreenDeletesTheProfile) {
  auto& client = newClient();
  startInit(client, std::make_shared<bool>(false));
  waitFor<QrReceivedEvent>(1);
  noteBrowser();
  const auto marker = QDir(profile()).filePath("marker");
  QFile file(marker);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  run(client.evaluate("() => 0"));
  client.logout();
  waitUntil([&] { return !QFile::exists(marker); }, kDeadline);
  destroyAndWait(client);
}

// The page reported its sign-out but never navigated: the relaunch that follows ends it. The
// running browser writes its profile folder again at once, so a file of our own tells the
// deletion.
TEST_F(WhatsappClientTest, APendingSignOutEndsOnTheRelaunchedPage) {
  auto& client = signedInClient();
  const auto marker = QDir(profile()).filePath("marker");
  QFile file(marker);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  run(client.evaluate("() => { window.AuthStore.Cmd.trigger('logout'); }"));
  EXPECT_EQ(run(client.evaluate<int>("() => 1")), 1);
  EXPECT_EQ(eventsOf<LogoutEvent>().size(), 1u);
  EXPECT_FALSE(QFile::exists(marker));
  const auto tabs = tabIds();
  const auto ready = eventsOf<ReadyEvent>().size();
  EXPECT_EQ(run(client.evaluate<int>("() => 2")), 2);
  EXPECT_EQ(tabIds(), tabs);
  EXPECT_EQ(eventsOf<ReadyEvent>().size(), ready);
  destroyAndWait(client);
}

TEST(LocalAuthTest, ChecksItsIdAndPathAndDeletesTheProfile) {
  for (const auto* bad : {"", "what sapp", "a/b", "a.b"}) {
    try {
      LocalAuth(bad, "/tmp");
      ADD_FAILURE() << bad;
    } catch (const core::FormatError& error) {
      EXPECT_STREQ(error.what(),
                   "Invalid clientId. Only alphanumeric characters, underscores and hyphens are "
                   "allowed.");
    }
  }
  EXPECT_THROW(LocalAuth("whatsapp", ""), core::FormatError);

  testing::TempDir data;
  LocalAuth auth("whats-app_2", data.path());
  auth.beforeBrowserInitialized();
  EXPECT_EQ(auth.userDataDir(), data.file("session-whats-app_2"));
  QDir().mkpath(auth.userDataDir() + "/Default");
  await(auth.logout());
  EXPECT_FALSE(QDir(auth.userDataDir()).exists());
  await(auth.logout());  // nothing left to delete
}

}  // namespace
}  // namespace lumra::whatsapp
