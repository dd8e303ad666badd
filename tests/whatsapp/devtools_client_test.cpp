/*
 * Exercises the DevTools client against a real headless Chromium: launching, loading pages,
 * evaluating scripts, exposing functions to a page, reconnecting and shutting down. The fixture
 * gives each test its own web server, browser, temporary profile and page, and tests find the
 * browser's processes through that profile. Client calls are coroutines handed to run(), while
 * waitUntil covers effects that come later as events. A second suite tests starting and ending the
 * browser process, with small shell scripts in Chromium's place where the output or timing has to
 * be controlled.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/ptrace.h>
#include <sys/wait.h>

#include <QFile>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "browser_test_support.h"
#include "chromium_processes.h"
#include "support/test_support.h"
#include "testing/loopback_server/loopback_server.h"
#include "whatsapp/client/cdp/browser.h"
#include "whatsapp/client/cdp/cdp_errors.h"

namespace lumra::whatsapp::cdp {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using testing::await;
using testing::waitUntil;

constexpr auto kChromium = "/usr/bin/chromium";
constexpr auto kFirstPage = R"html(<!doctype html><title>First</title><p>first</p>)html";
// The script calls onPing while the document loads, without checking that it exists. If the
// function were not exposed by then, the script would throw there and neither answer nor ready
// would ever be set.
constexpr auto kSecondPage = R"html(<!doctype html><title>Second</title>
<script>
  window.onPing('from-second').then((answer) => { window.answer = answer; });
  setTimeout(() => { window.ready = true; }, 200);
</script>)html";

LaunchOptions launchOptions(const QString& profile) {
  return LaunchOptions{.executablePath = kChromium,
                       .headless = true,
                       .args = {"--disable-notifications"},
                       .userDataDir = profile,
                       .timeout = kBrowserLaunchTimeout};
}

// Records what the page sends through an exposed function and answers it.
struct PingRecorder {
  std::vector<json> calls;

  // The arguments of one page call come as a single array, so onPing('hi', 2) is recorded as
  // ["hi", 2]. The parameter is taken by value so that it lives in the coroutine's frame.
  QCoro::Task<json> ping(json args) {
    calls.push_back(args);
    co_return "pong:" + args.at(0).get<std::string>();
  }
  // The co_return is not reached, but it makes this a coroutine: the exception is then kept in the
  // task and surfaces when it is awaited, instead of leaving the call itself.
  static QCoro::Task<json> fail(json) {
    throw core::Error("nope");
    co_return json(nullptr);
  }
};

class DevToolsClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    _server.routes().Get("/first", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(kFirstPage, "text/html");
    });
    _server.routes().Get("/second", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(kSecondPage, "text/html");
    });
    _server.start();
    browser = run(Browser::launch(launchOptions(_profile.path())));
    page = run(browser->newPage());
  }

  void TearDown() override {
    // The browser is null here if its launch threw or the test reset it. A test that closed it but
    // kept the object gets a second close(), which has to be harmless.
    page.reset();
    if (browser) run(browser->close());
  }

  QString url(const QString& path) const { return _server.url(path).toString(); }
  QString profile() const { return _profile.path(); }

  // Members are destroyed in reverse order, so page and browser go before the server and the
  // profile directory they use.
  testing::TempDir _profile;
  testing::LoopbackServer _server;
  std::unique_ptr<Browser> browser;
  std::shared_ptr<Page> page;
};

TEST_F(DevToolsClientTest, LoadsALocalPageEvaluatesAndClosesWithoutLeavingAProcess) {
  EXPECT_TRUE(browser->address().startsWith("ws://127.0.0.1:")) << browser->address().toStdString();
  run(page->goTo(url("/first")));
  EXPECT_EQ(page->url(), url("/first"));
  EXPECT_EQ(run(page->evaluate("() => 1 + 1")), json(2));

  // The groups are looked up while the browser runs, as there is nothing left to find them by
  // after it has ended.
  const auto groups = testing::browserGroups(profile());
  ASSERT_FALSE(groups.isEmpty());
  EXPECT_GT(testing::processesIn(groups), 1);  // the browser and its helpers
  run(browser->close());
  browser.reset();
  // Counted at once, without waitUntil: close() may not return before the processes of a browser
  // it launched are gone.
  EXPECT_EQ(testing::processesIn(groups), 0);
  EXPECT_TRUE(page->isClosed());
}

TEST_F(DevToolsClientTest, EvaluatePassesValuesAwaitsPromisesAndReportsPageErrors) {
  run(page->goTo(url("/first")));
  struct Case {
    const char* function;
    json args;
    json expected;
  };
  // args holds one element per parameter. A single object argument needs the extra pair of braces,
  // or the JSON library would make the list itself an object. A null argument reaches the function
  // as undefined, so x takes its default, while a null inside a record stays null and the third
  // case goes on to the list length 2. An undefined result comes back as null, and the text with
  // quotes must arrive as data, not as script.
  const std::vector<Case> cases = {
      {"async (a, b) => a + b", {2, 3}, 5},
      {"(x = 'default') => x", {nullptr}, "default"},
      {"(record) => record.inner === null && record.list.length",
       {{{"inner", nullptr}, {"list", {1, 2}}}},
       2},
      {"() => undefined", json::array(), nullptr},
      {"() => ({ title: document.title, quote: \"it's\" })",
       json::array(),
       {{"title", "First"}, {"quote", "it's"}}},
      {"(text) => text", {"'); alert(1); ('"}, "'); alert(1); ('"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(run(page->evaluate(c.function, c.args)), c.expected) << c.function;
  }

  // One function throws directly and the other rejects after an await. Both must give the same
  // bare message, without a stack trace.
  for (const auto* throwing : {"() => { throw new Error('boom'); }",
                               "async () => { await null; throw new Error('boom'); }"}) {
    try {
      run(page->evaluate(throwing));
      ADD_FAILURE() << throwing << " did not fail";
    } catch (const PageError& error) {
      EXPECT_STREQ(error.what(), "Error: boom");
    }
  }
  EXPECT_EQ(run(page->evaluate("() => 'still usable'")), json("still usable"));
}

TEST_F(DevToolsClientTest, ExposedFunctionsAnswerThePageInEveryDocument) {
  PingRecorder recorder;
  run(page->goTo(url("/first")));
  // The lambda refers to the local recorder, so the page's calls must be over before the test
  // ends; the waits below see to that.
  run(page->exposeFunction("onPing", [&](json args) { return recorder.ping(std::move(args)); }));
  run(page->exposeFunction("onFail", &PingRecorder::fail));

  EXPECT_EQ(run(page->evaluate("async (text) => await window.onPing(text, 2)", {"hi"})),
            json("pong:hi"));
  // The message of the C++ exception becomes the message of the error that rejects the page's
  // promise.
  EXPECT_EQ(run(page->evaluate("() => window.onFail().catch((error) => error.message)")),
            json("nope"));

  // The next document has the function before its own scripts run and calls it by itself.
  run(page->goTo(url("/second")));
  waitUntil([&] { return recorder.calls.size() == 2; }, kDeadline);
  EXPECT_EQ(recorder.calls, (std::vector<json>{{"hi", 2}, {"from-second"}}));
  // A recorded call does not mean its answer is back in the page, so this needs a wait of its own.
  run(page->waitForFunction("window.answer !== undefined"));
  EXPECT_EQ(run(page->evaluate("() => window.answer")), json("pong:from-second"));
}

TEST_F(DevToolsClientTest, ReportsNavigationsAndWaitsForPageState) {
  std::vector<QString> navigated;
  auto subscription = page->onFrameNavigated([&](const QString& to) { navigated.push_back(to); });
  // The second page calls onPing as it loads. Without a function of that name its script would
  // stop before the timer that sets window.ready, and the wait for it below would time out.
  run(page->exposeFunction("onPing", &PingRecorder::fail));
  run(page->setUserAgent("LumraTest/1.0"));

  run(page->goTo(url("/first")));
  EXPECT_EQ(run(page->evaluate("() => navigator.userAgent")), json("LumraTest/1.0"));
  // The 50 ms delay lets evaluate get its answer before the document is replaced, and lets
  // waitForNavigation start listening before the navigation happens.
  run(page->evaluate("() => { setTimeout(() => { location.href = '/second'; }, 50); }"));
  run(page->waitForNavigation(30s));
  EXPECT_EQ(navigated, (std::vector<QString>{url("/first"), url("/second")}));
  EXPECT_EQ(page->url(), url("/second"));

  run(page->waitForFunction("window.ready === true"));
  // Nothing sets window.never, so the wait must give up after 300 ms with its own error type.
  EXPECT_THROW(run(page->waitForFunction("window.never === true", 300ms)), TimeoutError);

  const auto refusing = testing::refusingUrl("/").toString();
  try {
    run(page->goTo(refusing));
    ADD_FAILURE() << "navigation to a closed port succeeded";
  } catch (const DevToolsError& error) {
    EXPECT_EQ(error.what(), "net::ERR_CONNECTION_REFUSED at " + refusing.toStdString());
  }
}

TEST_F(DevToolsClientTest, ReconnectsByAddressAndClosesTheOldTabs) {
  run(page->goTo(url("/first")));
  // This is a second connection to the running browser; the first one stays open and its page
  // stays attached to the same tab.
  auto again = run(Browser::connect(browser->address()));
  const auto tabs = run(again->pageTargets());
  auto ours = std::find_if(tabs.begin(), tabs.end(),
                           [&](const PageTarget& tab) { return tab.url == url("/first"); });
  ASSERT_NE(ours, tabs.end());
  EXPECT_EQ(run(run(again->attach(*ours))->evaluate("() => document.title")), json("First"));

  for (const auto& tab : tabs) run(again->closeTarget(tab.targetId));
  // The first connection hears of the closed tab through an event, hence the wait.
  waitUntil([&] { return page->isClosed(); }, kDeadline);
  EXPECT_TRUE(run(again->pageTargets()).empty());
  run(again->closeTarget(ours->targetId));  // gone already: nothing to do
}

TEST_F(DevToolsClientTest, ListingOpensNoSessionAndADroppedPageEndsItsOwn) {
  const auto targetId = page->targetId();
  // Lists the tabs anew on every call. A missing tab throws, so a closed tab cannot pass for one
  // that is merely not attached.
  auto attached = [&] {
    for (const auto& tab : run(browser->pageTargets())) {
      if (tab.targetId == targetId) return tab.attached;
    }
    throw std::runtime_error("the tab is gone");
  };
  EXPECT_TRUE(attached());
  page.reset();
  waitUntil([&] { return !attached(); }, kDeadline);
  // Asked repeatedly because a listing that attached to the tabs would make a later answer true.
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(attached());
}

TEST_F(DevToolsClientTest, TheBrowserOutlivesItsDisconnectedBrowserUntilItsOwnerEndsIt) {
  run(page->goTo(url("/first")));
  const auto groups = testing::browserGroups(profile());
  const auto address = browser->address();
  // Ends the connection but not the process, which the address saved above must still reach.
  browser->disconnect();
  waitUntil([&] { return page->isClosed(); });
  browser.reset();  // with the process that launched it

  auto again = run(Browser::connect(address));
  const auto tabs = run(again->pageTargets());
  EXPECT_TRUE(std::any_of(tabs.begin(), tabs.end(),
                          [&](const PageTarget& tab) { return tab.url == url("/first"); }));
  EXPECT_GT(testing::processesIn(groups), 0);
  run(again->close());
  // This connection did not launch the process, so its end is polled for, unlike in the first
  // test.
  waitUntil([&] { return testing::processesIn(groups) == 0; }, 15s);
}

// Shared between the worker and the test thread. The strings are not atomic: the worker sets done
// last, and the test reads them after it has seen done and joined the thread.
struct WorkerDrive {
  std::atomic<bool> done = false;
  std::atomic<bool> stayedOnItsThread = true;
  std::string title;
  std::string failure;
};

// The address and URL are taken by value because the coroutine outlives the lambda that starts it.
// Nobody awaits the returned task, so results and errors go to out, which must live until done is
// set.
QCoro::Task<> driveFromWorker(QString address, QString url, WorkerDrive* out) {
  QThread* const thread = QThread::currentThread();
  // Called after every co_await, since each resumption could land on another thread. Once false,
  // the flag stays false.
  auto check = [&] {
    out->stayedOnItsThread = out->stayedOnItsThread && QThread::currentThread() == thread;
  };
  try {
    auto browser = co_await Browser::connect(address);
    check();
    auto page = co_await browser->newPage();
    check();
    co_await page->goTo(url);
    check();
    out->title = (co_await page->evaluate("() => document.title")).get<std::string>();
    check();
    co_await page->close();
    check();
  } catch (const std::exception& error) {
    out->failure = error.what();
  }
  // Set after a failure too, so the test need not sit out its deadline.
  out->done = true;
}

TEST_F(DevToolsClientTest, APageIsDrivenFromAWorkerThreadsEventLoop) {
  QThread worker;
  worker.start();
  QObject onWorker;
  onWorker.moveToThread(&worker);
  WorkerDrive drive;
  // onWorker lives in the worker thread, so the lambda is queued to that thread's event loop. The
  // address and URL are read here, on the test's thread, and copied in.
  QMetaObject::invokeMethod(&onWorker, [&, address = browser->address(), first = url("/first")] {
    driveFromWorker(address, first, &drive);
  });
  waitUntil([&] { return drive.done.load(); }, kDeadline);
  // The thread must have finished before its QThread is destroyed, and before the results are
  // read.
  worker.quit();
  worker.wait();
  EXPECT_EQ(drive.failure, "");
  EXPECT_EQ(drive.title, "First");
  EXPECT_TRUE(drive.stayedOnItsThread);
}

TEST_F(DevToolsClientTest, CallsFailWithClearErrorsAndADroppedSocketFailsThemAll) {
  try {
    run(page->evaluate("() => new Promise(() => {})", json::array(), 300ms));
    ADD_FAILURE() << "a never-settling script returned";
  } catch (const TimeoutError& error) {
    // A loaded machine may take the whole time already for the call that finds the global.
    EXPECT_THAT(error.what(),
                ::testing::MatchesRegex("DevTools call Runtime\\.(evaluate|"
                                        "callFunctionOn) got no answer within 300 ms"));
  }

  // A task starts running when it is created, so this call is already under way when the browser
  // closes. With 60 s allowed, its failure comes from the lost connection and not from the
  // timeout.
  auto pending = page->evaluate("() => new Promise(() => {})", json::array(), 60s);
  run(browser->close());
  try {
    run(std::move(pending));
    ADD_FAILURE() << "a call outlived its connection";
  } catch (const DevToolsError& error) {
    // Which closes first, the page's target or the socket, is the browser's choice: either
    // way the error names the call.
    EXPECT_THAT(error.what(), ::testing::HasSubstr("Runtime."));
  }
  EXPECT_FALSE(browser->isConnected());
  EXPECT_THROW(run(page->evaluate("() => 1")), DevToolsError);
  EXPECT_THROW(run(Browser::connect(browser->address(), 2s)), DevToolsError);
}

TEST(BrowserLaunchTest, AFailedStartSaysWhy) {
  testing::TempDir profile;
  struct Case {
    const char* executable;
    const char* expectedStart;
  };
  // The first path cannot be started at all; the second program starts but exits without printing
  // an address.
  for (const auto& c :
       {Case{"/nonexistent/chromium", "Could not start the browser /nonexistent/chromium"},
        Case{"/bin/false", "The browser ended before announcing its DevTools address"}}) {
    auto options = launchOptions(profile.path());
    options.executablePath = c.executable;
    try {
      run(Browser::launch(options));
      ADD_FAILURE() << c.executable << " launched";
    } catch (const DevToolsError& error) {
      EXPECT_TRUE(std::string(error.what()).starts_with(c.expectedStart)) << error.what();
    }
  }
}

// Options that start a shell script, written into `dir`, as the browser.
LaunchOptions scriptedBrowser(const testing::TempDir& dir, const char* script) {
  QFile file(dir.file("browser"));
  if (!file.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot write the browser");
  file.write(script);
  // Closing writes out the buffered text, and Linux refuses to execute a file that is still open
  // for writing.
  file.close();
  file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  auto options = launchOptions(dir.file("profile"));
  options.executablePath = file.fileName();
  return options;
}

// The browser goes on writing after its announcement, as Chromium does (about 3.6 KB of
// messages in its first seconds here): a poll coming late must still find the address.
TEST(BrowserLaunchTest, AnAnnouncementFollowedByMuchMoreOutputIsFound) {
  testing::TempDir dir;
  // The noise is gathered first and printed together with the address, so 100 lines of 48 bytes,
  // about 4.8 KB, follow it at once. exec replaces the shell, which keeps the started process
  // itself alive.
  auto process = run(BrowserProcess::start(scriptedBrowser(
      dir,
      "#!/bin/sh\n"
      "noise=$(i=0; while [ $i -lt 100 ]; do echo \"[1:2:ERROR:bus.cc] Failed to connect to "
      "the bus\"; i=$((i+1)); done)\n"
      "printf 'DevTools listening on ws://127.0.0.1:9/devtools/browser/fake\\n%s\\n' "
      "\"$noise\" >&2\n"
      "exec sleep 60\n")));
  EXPECT_EQ(process->devToolsAddress(), QUrl("ws://127.0.0.1:9/devtools/browser/fake"));
  run(process->end(0ms));
  EXPECT_FALSE(process->isRunning());
}

// A helper of the browser's group may take a while to end after the kill (held here at its
// exit, as a busy machine keeps one tearing down its memory): whoever ends the browser counts
// on nothing of it being left.
TEST(BrowserLaunchTest, EndingWaitsUntilEveryProcessOfItsGroupHasEnded) {
  testing::TempDir dir;
  // The helper's id is written before the address is announced, so the file is complete once
  // start() returns.
  auto process = run(BrowserProcess::start(
      scriptedBrowser(dir,
                      "#!/bin/sh\n"
                      "sleep 60 &\n"
                      "echo $! > \"$(dirname \"$0\")/helper\"\n"
                      "echo 'DevTools listening on ws://127.0.0.1:9/devtools/browser/fake' >&2\n"
                      "exec sleep 60\n")));
  const auto group = testing::statFields(QString::number(process->processId())).at(2);
  QFile helperFile(dir.file("helper"));
  ASSERT_TRUE(helperFile.open(QIODevice::ReadOnly));
  const pid_t helper = helperFile.readAll().trimmed().toInt();
  // Seizing does not stop the helper. The option makes it stop on its way out, where it still
  // counts as a process of the group until it is detached.
  ASSERT_EQ(::ptrace(PTRACE_SEIZE, helper, nullptr, PTRACE_O_TRACEEXIT), 0) << strerror(errno);

  bool released = false;
  const auto release = [&] {
    int status = 0;
    ::waitpid(helper, &status, __WALL);  // its stop at exit
    ::ptrace(PTRACE_DETACH, helper, nullptr, nullptr);
    released = true;
  };
  // Only the thread that attached may make ptrace requests. The timer fires on this thread, from
  // the event loop that turns while end() is awaited, about 500 ms in.
  QTimer later;
  later.setSingleShot(true);
  QObject::connect(&later, &QTimer::timeout, release);
  later.start(500ms);
  run(process->end(0ms));
  EXPECT_TRUE(released) << "ended while a helper of the browser was still ending";
  // If end() came back too early, the helper still has to be let go. The timer is stopped first so
  // that release runs once.
  if (!released) {
    later.stop();
    release();
  }
  EXPECT_EQ(testing::processesIn({group}), 0);
}

TEST(BrowserLaunchTest, StartsHeadlessOnLoopbackWithAPrivateProfile) {
  const auto arguments = BrowserProcess::launchArguments(launchOptions("/tmp/profile"));
  for (const auto* expected :
       {"--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
        "--disable-component-update", "--disable-sync", "--disable-quic",
        "--user-data-dir=/tmp/profile", "--remote-debugging-address=127.0.0.1",
        "--remote-debugging-port=0"}) {
    EXPECT_TRUE(arguments.contains(expected)) << expected;
  }
  // Chromium refuses to run as root with its sandbox on, so the switch must be there for root and
  // absent for other users.
  EXPECT_EQ(arguments.contains("--no-sandbox"), ::geteuid() == 0);
  // The caller's own arguments follow the built-in ones. A missing argument has index -1, so this
  // also fails if the caller's was dropped.
  EXPECT_LT(arguments.indexOf("--remote-debugging-port=0"),
            arguments.indexOf("--disable-notifications"));
}

}  // namespace
}  // namespace lumra::whatsapp::cdp
