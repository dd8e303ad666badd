/*
 * Exercises scopes held by nested widgets, first with small recording scopes and then with the
 * app's real base and global scopes. A scope's widget builds its subtree only after the scope has
 * completed, so the tests finish or fail a scope and watch which pointers, flags and log lines
 * appear. The later tests start the real scopes from a written environment file and check
 * settings, error reports, shutdown and where Qt log messages end up. Because start-up is
 * asynchronous, they wait for a condition before they check.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLoggingCategory>
#include <mutex>
#include <thread>

#include "core/backend/backend_log.h"
#include "core/errors.h"
#include "core/logging/log_categories.h"
#include "core/scope/base_dependency.h"
#include "core/scope/dependency_widget.h"
#include "core/scope/env_file.h"
#include "core/scope/global_dependency.h"
#include "core/uncaught_errors.h"
#include "core/wait_for_value.h"
#include "support/app_scopes.h"
#include "support/test_support.h"

// The categories of subsystems this binary does not link, by the names they log under.
Q_LOGGING_CATEGORY(lcEngineHere, "lumra.telegram.engine")
Q_LOGGING_CATEGORY(lcDriverHere, "lumra.whatsapp.driver")
Q_LOGGING_CATEGORY(lcDevToolsHere, "lumra.whatsapp.devtools")

namespace lumra::core {
namespace {

using namespace std::chrono_literals;
using testing::TempDir;
using testing::waitUntil;

using Log = std::vector<std::string>;

// An asynchronous scope that records its life and completes when the test says so.
class RecordingAsyncScope : public AppAsyncDependency {
 public:
  RecordingAsyncScope(std::string name, Log& log) : _name(std::move(name)), _log(log) {}
  void dispose() override { _log.push_back(_name + " dispose"); }
  void finish() { _settled.set(true); }
  // The flag is set before the notifier, because setting the notifier lets initAsync go on, and
  // that reads the flag.
  void fail() {
    _fails = true;
    _settled.set(true);
  }

 protected:
  // Logs its start, then stays suspended until finish() or fail() sets the notifier; after fail()
  // it ends with a StateError that carries the scope's name.
  QCoro::Task<> initAsync(QWidget*) override {
    _log.push_back(_name + " init");
    co_await waitForValue(_settled, true);
    if (_fails) throw StateError(_name + " failed");
  }

 private:
  std::string _name;
  // Only a reference, so the log has to outlive the scope, whose dispose still writes to it.
  Log& _log;
  ValueNotifier<bool> _settled{false};
  bool _fails = false;
};

// OuterScope and InnerScope add nothing but a type of their own: findScope looks a scope up by
// type, so one shared class could not tell the two levels apart.
struct OuterScope : RecordingAsyncScope {
  using RecordingAsyncScope::RecordingAsyncScope;
};
struct InnerScope : RecordingAsyncScope {
  using RecordingAsyncScope::RecordingAsyncScope;
};

struct SyncScope : AppDependency {
  explicit SyncScope(Log& log) : log(log) {}
  void init(QWidget*) override { log.push_back("sync init"); }
  void dispose() override { log.push_back("sync dispose"); }
  Log& log;
};

// Three levels: the outer scope's widget builds the inner scope's widget, which builds the
// synchronous scope's widget around the label. The raw pointers stay null until the matching
// factory or builder runs, which lets tests see how far start-up got. They do not own anything and
// must not be used once root is reset.
struct Tree {
  // Declared before root so that it is destroyed after it: tearing down the widgets disposes the
  // scopes, and those still write here.
  Log log;
  OuterScope* outer = nullptr;
  InnerScope* inner = nullptr;
  QWidget* leaf = nullptr;
  std::unique_ptr<AsyncDependencyWidget<OuterScope>> root;

  Tree() {
    // The callbacks capture this and run later, so a Tree has to stay at its address while root
    // lives.
    root = std::make_unique<AsyncDependencyWidget<OuterScope>>(
        [this] {
          auto scope = std::make_unique<OuterScope>("outer", log);
          outer = scope.get();
          return scope;
        },
        [this](QWidget* parent) {
          return new AsyncDependencyWidget<InnerScope>(
              [this] {
                auto scope = std::make_unique<InnerScope>("inner", log);
                inner = scope.get();
                return scope;
              },
              [this](QWidget* parent) {
                return new DependencyWidget<SyncScope>(
                    [this] { return std::make_unique<SyncScope>(log); },
                    [this](QWidget* parent) { return leaf = new QLabel("leaf", parent); }, parent);
              },
              parent);
        });
  }
};

TEST(ScopeTest, InnerScopesWaitForOuterOnesAndAreDisposedFirst) {
  Tree tree;
  EXPECT_EQ(tree.log, (Log{"outer init"}));
  EXPECT_EQ(tree.inner, nullptr);

  tree.outer->finish();
  waitUntil([&] { return tree.inner != nullptr; });
  // The inner scope exists by now but has not completed, so its subtree must not be built yet.
  EXPECT_EQ(tree.leaf, nullptr);

  tree.inner->finish();
  waitUntil([&] { return tree.leaf != nullptr; });
  // The synchronous scope is created by its first read, not by being shown.
  EXPECT_EQ(tree.log, (Log{"outer init", "inner init"}));
  EXPECT_EQ(&findScope<OuterScope>(tree.leaf), tree.outer);
  EXPECT_EQ(&findScope<InnerScope>(tree.leaf), tree.inner);
  // Read twice on purpose: the log below holds a single "sync init", so the second read reuses the
  // scope made by the first.
  findScope<SyncScope>(tree.leaf);
  findScope<SyncScope>(tree.leaf);

  // Destroying the root widget disposes from the inside out, so a scope can still use the ones
  // around it while it shuts down.
  tree.root.reset();
  EXPECT_EQ(tree.log, (Log{"outer init", "inner init", "sync init", "sync dispose", "inner dispose",
                           "outer dispose"}));
}

TEST(ScopeTest, ReadsOutsideTheSubtreeFail) {
  Tree tree;
  tree.outer->finish();
  waitUntil([&] { return tree.inner != nullptr; });
  QWidget stranger;
  EXPECT_THROW(findScope<OuterScope>(&stranger), NotFoundError);
  // The outer scope's own widget is above the inner scope.
  EXPECT_THROW(findScope<InnerScope>(tree.root.get()), NotFoundError);
  EXPECT_THROW(findScope<SyncScope>(tree.root.get()), NotFoundError);
}

TEST(ScopeTest, AScopeDestroyedWhileSettingUpEndsQuietly) {
  std::vector<std::string> reported;
  setUncaughtErrorHandler([&](const std::string&, std::exception_ptr error) {
    reported.push_back(describeError(error));
  });
  {
    // The block ends while the inner scope is still suspended in initAsync, so that coroutine is
    // cut off halfway.
    Tree tree;
    tree.outer->finish();
    waitUntil([&] { return tree.inner != nullptr; });
  }
  // Gives a late error the chance to reach the handler before it is removed.
  testing::pumpEvents();
  setUncaughtErrorHandler({});
  EXPECT_EQ(reported, std::vector<std::string>{});
}

TEST(ScopeTest, AFailedInitialisationLeavesTheSubtreeEmptyAndIsReported) {
  std::vector<std::string> reported;
  setUncaughtErrorHandler([&](const std::string&, std::exception_ptr error) {
    reported.push_back(describeError(error));
  });
  Tree tree;
  tree.outer->fail();
  waitUntil([&] { return !reported.empty(); });
  // The handler writes to a local vector by reference, so it is removed before that vector goes
  // out of scope.
  setUncaughtErrorHandler({});
  EXPECT_EQ(reported, (std::vector<std::string>{"outer failed"}));
  EXPECT_FALSE(tree.root->isShowingChild());
  EXPECT_EQ(tree.inner, nullptr);
}

TEST(EnvFileTest, ReadsKeyValueLines) {
  // The value starts after the first "=", so "a=b" stays in the address. Spaces around key and
  // value go, and so do the quotes, but the space inside them stays: "s p". A line without "=" and
  // one without a key give no entry.
  const auto env = EnvFile::parse(
      "# local stand-ins\n\nAPI_URL=http://127.0.0.1:8080/api?a=b\n SECURE_STORAGE_PASSWORD = \"s "
      "p\" \n"
      "BROKEN\n=nokey\n");
  EXPECT_EQ(env.value("API_URL"), "http://127.0.0.1:8080/api?a=b");
  EXPECT_EQ(env.value("SECURE_STORAGE_PASSWORD"), "s p");
  EXPECT_EQ(env.value("BROKEN"), std::nullopt);
  EXPECT_EQ(env.value(""), std::nullopt);
  // Caught by hand because the message is checked too, and it has to name the missing key.
  try {
    env.require("POSTHOG_API_KEY");
    FAIL();
  } catch (const StateError& error) {
    EXPECT_STREQ(error.what(), "POSTHOG_API_KEY is not set");
  }
}

// The real base and global scopes over a temporary support folder and environment file.
class AppScopesTest : public ::testing::Test {
 protected:
  // The real scopes take seconds to start on a machine loaded by builds and parallel tests.
  static constexpr auto kStart = 60s;

  // The flag turns true when the innermost builder runs, which means both scopes have completed.
  // It is captured by reference and must outlive the tree.
  std::unique_ptr<AsyncDependencyWidget<BaseDependency>> makeTree(bool& globalShown) {
    return std::make_unique<AsyncDependencyWidget<BaseDependency>>(
        [this] { return scopes.makeBase(); },
        [&globalShown](QWidget* parent) {
          return new AsyncDependencyWidget<GlobalDependency>(
              [] { return std::make_unique<GlobalDependency>(); },
              [&globalShown](QWidget* parent) {
                globalShown = true;
                return new QWidget(parent);
              },
              parent);
        });
  }
  // Searches the joined cached entries for a substring, so a text can match in the middle of a
  // line.
  static bool logged(BaseDependency& scope, const QString& text) {
    return scope.cachedOutput.entries().join('\n').contains(text);
  }

  testing::AppScopes scopes;
};

TEST_F(AppScopesTest, BuildBothScopesFromTheEnvironmentFile) {
  scopes.writeEnv("SECURE_STORAGE_PASSWORD=dev\nAPI_URL=http://127.0.0.1:1/api\n");
  bool shown = false;
  auto tree = makeTree(shown);
  waitUntil([&] { return shown; }, kStart);
  auto* inner = tree->findChild<AsyncDependencyWidget<GlobalDependency>*>();
  auto& scope = global(inner);
  auto& outer = base(inner);
  EXPECT_EQ(scope.backendClient->options().baseAddress, QUrl("http://127.0.0.1:1/api"));
  EXPECT_EQ(scope.backendClient->options().timeout, std::chrono::seconds(10));
  EXPECT_EQ(scope.authRepository->authStatus().value(), AuthenticationStatus::unauthenticated);
  EXPECT_TRUE(QFile::exists(scope.dbPath));
  EXPECT_EQ(scope.dbWalPath, scope.dbPath + "-wal");
  EXPECT_TRUE(scope.dbPath.startsWith(outer.applicationSupportDirectory + "/"));
  EXPECT_TRUE(QFile::exists(outer.applicationSupportDirectory + "/logs"));
  // Without its key analytics stays off, and says so once.
  EXPECT_FALSE(outer.analytics->enabled());
  // filter() keeps the entries that contain the text, so a size of 1 rules out a repeated message
  // as well as a missing one.
  EXPECT_EQ(outer.cachedOutput.entries().filter("Error while initializing PostHog").size(), 1);
  EXPECT_TRUE(scopes.crashReports->options().has_value());
}

TEST_F(AppScopesTest, MissingSettingsLeaveTheWindowEmptyWithOneReportedError) {
  struct Case {
    QByteArray env;  // empty: no file at all
    bool baseCompletes;
    QString error;
  };
  // The first two cases stop the base scope itself. In the third it completes, so its widget shows
  // a child, but the global scope inside fails for want of API_URL and its own subtree stays
  // empty.
  const std::vector<Case> cases{
      {"", false, "Unable to load asset"},
      {"API_URL=http://127.0.0.1:1\n", false, "SECURE_STORAGE_PASSWORD is not set"},
      {"SECURE_STORAGE_PASSWORD=dev\n", true, "API_URL is not set"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error.toStdString());
    scopes.writeEnv(c.env);
    bool shown = false;
    auto tree = makeTree(shown);
    // The base scope can be read from its widget even when its start-up fails, which is how the
    // cached log is reached here.
    auto& scope = base(tree.get());
    waitUntil([&] { return logged(scope, c.error); }, kStart);
    // Leaves time for a second report of the same error, which the counts below would then catch.
    testing::pumpEvents(20ms);
    EXPECT_EQ(tree->isShowingChild(), c.baseCompletes);
    EXPECT_FALSE(shown);
    EXPECT_EQ(scope.cachedOutput.entries().filter("Uncaught error hook").size(), 1);
    ASSERT_EQ(scopes.crashReports->reports().size(), 1u);
    EXPECT_TRUE(scopes.crashReports->reports().front().error.contains(c.error));
    EXPECT_TRUE(scopes.crashReports->reports().front().fatal);
  }
}

TEST_F(AppScopesTest, DisposingTheBaseScopeEndsTheClipboardWatcherAndAnUnusedEventBus) {
  scopes.writeEnv("SECURE_STORAGE_PASSWORD=dev\n");
  auto scope = scopes.makeBase();
  QWidget context;
  // Started by hand without a dependency widget, so the test also has to call dispose itself.
  scope->init(&context);
  waitUntil([&] { return scope->completed().value(); }, kStart);
  EXPECT_TRUE(scope->clipboardRepository->workerRunning());
  scope->dispose();
  EXPECT_FALSE(scope->clipboardRepository->workerRunning());
  // The first use of the event bus in this test comes after dispose, and it has to be refused even
  // so.
  EXPECT_THROW(scope->appEvents().sendEvent(ChatMarkedDone(ChatMarkedAsDoneReason{})), StateError);
  EXPECT_TRUE(logged(*scope, "BaseDependency are disposed"));
}

// What reaches Qt's handler that was there before the app's: the console.
class ConsoleCapture {
 public:
  // Qt takes a plain function as handler, so the state is static. One instance at a time: a second
  // would overwrite the saved previous handler.
  ConsoleCapture() { _previous = qInstallMessageHandler(&ConsoleCapture::keep); }
  ~ConsoleCapture() { qInstallMessageHandler(_previous); }
  static QString text() {
    // Qt calls the handler on the thread that logs, so reading and adding lines share the mutex.
    std::lock_guard lock(_mutex);
    return _lines.join('\n');
  }

 private:
  static void keep(QtMsgType, const QMessageLogContext&, const QString& message) {
    std::lock_guard lock(_mutex);
    _lines << message;
  }
  static inline std::mutex _mutex;
  static inline QStringList _lines;
  static inline QtMessageHandler _previous = nullptr;
};

// Joins the text of the files in the log folder; one that cannot be opened is skipped, and a
// missing folder gives an empty string.
QString logFiles(const BaseDependency& scope) {
  QString text;
  const QDir folder(scope.applicationSupportDirectory + "/logs");
  for (const auto& name : folder.entryList(QDir::Files)) {
    QFile file(folder.filePath(name));
    if (file.open(QIODevice::ReadOnly)) text += QString::fromUtf8(file.readAll());
  }
  return text;
}

TEST_F(AppScopesTest, QtAndEngineLinesReachTheLogWhileRequestAndDriverLinesStayOnTheConsole) {
  // Installed before the base scope is made, so that the scope finds this handler as the one that
  // was there before its own.
  ConsoleCapture console;
  scopes.writeEnv("SECURE_STORAGE_PASSWORD=dev\n");
  auto scope = scopes.makeBase();
  QWidget context;
  scope->init(&context);
  waitUntil([&] { return scope->completed().value(); }, kStart);

  qCWarning(lcFeatures) << "store refused";
  qCCritical(lcEngineHere).noquote() << "TdlibClient-C1 closed on the GUI thread";
  // The same thread writes an info line meant for the log and a debug line meant for the console,
  // so the thread is not what separates them.
  std::thread([] {
    qCInfo(lcImessage) << "sync finished";
    qCDebug(lcEngineHere).noquote() << "TdlibClient-C1 received on its own thread";
  }).join();
  qCInfo(lcBackend).noquote() << "GET /users/me -> {\"text\":\"private\"}";
  qCInfo(lcDriverHere) << "frameNavigated";
  qCInfo(lcDevToolsHere).noquote() << "DevTools listening on ws://127.0.0.1:9222/devtools";
  qCDebug(lcImessage) << "Failed to deserialize archive";
  // This line came from another thread, so its arrival is awaited before the log files are read
  // once below.
  waitUntil([&] { return logged(*scope, "sync finished"); });

  // Logged lines carry their category in front: "store refused" becomes "lumra.features: store
  // refused".
  const QStringList toLog = {"lumra.features: store refused",
                             "lumra.telegram.engine: TdlibClient-C1 closed on the GUI thread",
                             "lumra.imessage: sync finished"};
  const QStringList toConsole = {"TdlibClient-C1 received on its own thread", "GET /users/me",
                                 "frameNavigated", "ws://127.0.0.1:9222", "deserialize archive"};
  const QString files = logFiles(*scope);
  for (const auto& line : toLog) {
    EXPECT_TRUE(logged(*scope, line)) << line.toStdString();
    EXPECT_TRUE(files.contains(line)) << line.toStdString();
  }
  for (const auto& line : toConsole) {
    EXPECT_FALSE(logged(*scope, line)) << line.toStdString();
    EXPECT_FALSE(files.contains(line)) << line.toStdString();
    EXPECT_TRUE(console.text().contains(line)) << line.toStdString();
  }

  scope->dispose();
  // Once the scope is disposed, messages go to the earlier handler alone, and the cached output no
  // longer grows.
  qCWarning(lcFeatures) << "after the scope";
  EXPECT_TRUE(console.text().contains("after the scope"));
  EXPECT_FALSE(logged(*scope, "after the scope"));
}

}  // namespace
}  // namespace lumra::core
