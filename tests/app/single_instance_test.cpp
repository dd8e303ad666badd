/*
 * Runs an app inside the test process and the built lumra_local program as a real second process
 * over the same folders, and watches through /proc what the second one opens. The fixture names
 * this process like the program, takes the lock on the support folder, then points the cache and
 * config variables, which child processes inherit, at the test's folders. One test starts the
 * second app directly and expects it to give up. The restart cases have the app start its own
 * successor, which must stay out of the folders while the lock is held here.
 */
#include "app/single_instance.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>

#include "app/lumra_application.h"
#include "testing/fake_chat_module/fake_chat_module.h"
#include "tests/app/local_run_fixture.h"

namespace lumra::app {
namespace {

const QString kLocalRun = QStringLiteral(LUMRA_BUILD_DIR "/testing/local_run/lumra_local");

// The app's support and cache folders of this test's run.
QStringList appFolders() {
  // Worked out anew at each call from the current application names and environment, so both must
  // be set up first. The support folder comes first, and callers rely on that through front().
  return {QStandardPaths::writableLocation(QStandardPaths::AppDataLocation),
          QStandardPaths::writableLocation(QStandardPaths::CacheLocation)};
}

// What `pid` has open in the app's folders, the mark of the folder in use aside.
QStringList openedInAppFolders(const QString& pid) {
  // Stays empty for a process that has ended too, so an empty list means something only while
  // `pid` is known to run.
  QStringList opened;
  const QDir descriptors("/proc/" + pid + "/fd");
  for (const auto& fd : descriptors.entryList(QDir::Files | QDir::System)) {
    const auto target = QFile::symLinkTarget(descriptors.filePath(fd));
    // The added slash keeps out a sibling that shares the prefix: /a/app does not match
    // /a/app2/file.
    for (const auto& folder : appFolders())
      if (target.startsWith(folder + '/') && !target.endsWith("/.lock")) opened << target;
  }
  return opened;
}

// True as soon as `pid` has the .lock file open, which a process still waiting for the lock has as
// well.
bool holdsTheMark(const QString& pid) {
  const QDir descriptors("/proc/" + pid + "/fd");
  for (const auto& fd : descriptors.entryList(QDir::Files | QDir::System))
    if (QFile::symLinkTarget(descriptors.filePath(fd)) == appFolders().front() + "/.lock")
      return true;
  return false;
}

// The names the program runs under, so that this process's folders are the program's.
struct ProgramNames {
  ProgramNames() { LumraApplication::nameApplication(); }
  ~ProgramNames() {
    QCoreApplication::setOrganizationName(organization);
    QCoreApplication::setApplicationName(name);
    QGuiApplication::setApplicationDisplayName(displayName);
    QCoreApplication::setApplicationVersion(version);
  }
  // These initializers run before the constructor's body, so they keep the names from before
  // nameApplication().
  const QString organization = QCoreApplication::organizationName();
  const QString name = QCoreApplication::applicationName();
  const QString displayName = QGuiApplication::applicationDisplayName();
  const QString version = QCoreApplication::applicationVersion();
};

// The local run's app over this test's folders: its support folder and browser profile are
// the in-process app's.
class SingleInstanceTest : public LocalRunTest {
 protected:
  SingleInstanceTest() {
    // A variable that was unset gets no entry, which tells the destructor to unset it again rather
    // than leave it empty.
    for (const char* name : {"XDG_CACHE_HOME", "XDG_CONFIG_HOME"})
      if (qEnvironmentVariableIsSet(name)) saved[name] = qgetenv(name);
    qputenv("XDG_CACHE_HOME", scopes.dir.file("cache").toUtf8());
    qputenv("XDG_CONFIG_HOME", scopes.dir.file("config").toUtf8());
  }
  ~SingleInstanceTest() override {
    // The app goes first, while the variables still point at the test's folders and `held` is
    // still taken; the members are released after this body.
    lumra.reset();
    for (const char* name : {"XDG_CACHE_HOME", "XDG_CONFIG_HOME"})
      saved.contains(name) ? qputenv(name, saved[name]) : qunsetenv(name);
  }

  QStringList logFiles() {
    // Sorted by name, so two calls can be compared with ==.
    return QDir(appFolders().front() + "/logs").entryList(QDir::Files, QDir::Name);
  }

  // Declared before `held`, because the support folder's path depends on the application names
  // when the lock is taken.
  const ProgramNames names;
  // The support folder, held as the program holds it before it opens anything.
  std::unique_ptr<platform::InstanceLock> held = holdSupportFolder();
  std::map<QByteArray, QByteArray> saved;
};

TEST_F(SingleInstanceTest, ASecondAppOnTheFolderOfARunningOneSaysSoAndTouchesNothing) {
  ASSERT_NE(held, nullptr);
  auto whatsapp =
      std::make_shared<testing::LocalWhatsapp>(testing::loadSeed(testing::defaultSeedPath()), 2s);
  start(whatsapp);
  ASSERT_NO_FATAL_FAILURE(signIn());
  auto& module =
      *scope().chatModulesAggregator->getModuleByMessengerId(core::MessengerId::whatsapp);
  // The browser groups are recorded after the module is ready, so that there is a running browser
  // to compare with later.
  waitUntil([&] { return module.status().value() == core::ChatModuleStatus::ready; }, 120s);
  const auto profile = scopes.dir.file("cache");
  const auto browsers = testing::browserGroups(profile);
  ASSERT_FALSE(browsers.isEmpty());
  const auto logs = logFiles();

  QProcess second;
  second.setProcessChannelMode(QProcess::MergedChannels);
  second.start(kLocalRun, {});
  ASSERT_TRUE(second.waitForStarted());
  // Ends the second app when a check or wait leaves the test early; declared after `second`, it
  // runs before that is destroyed.
  const auto endSecond = qScopeGuard([&] {
    if (second.state() == QProcess::NotRunning) return;
    second.terminate();
    second.waitForFinished(60'000);
  });
  waitUntil([&] { return second.state() == QProcess::NotRunning; }, 60s);
  EXPECT_EQ(second.exitCode(), 1);
  EXPECT_TRUE(second.readAll().contains("Lumra is already running on the data folder " +
                                        appFolders().front().toUtf8()));
  EXPECT_EQ(logFiles(), logs) << "the second app wrote no log";
  EXPECT_EQ(testing::browserGroups(profile), browsers) << "the first keeps its browser";
  EXPECT_GT(testing::processesIn(browsers), 0);
  EXPECT_EQ(module.status().value(), core::ChatModuleStatus::ready);
}

// A module whose close waits for the test.
class HeldCloseModule final : public testing::FakeChatModule {
 public:
  using FakeChatModule::FakeChatModule;
  core::Completer<> released;
  // The close stays suspended until the test completes `released`, and with it the quit that waits
  // for the close.
  QCoro::Task<> onAppWillClose() override {
    auto release = released.wait();
    co_await release;
  }
};

// With `oldAppEnds` the test drops the app and then the lock; without it both stay, and the new
// app's wait has to run out.
struct RestartCase {
  const char* name;
  bool oldAppEnds;
};

class RestartTest : public SingleInstanceTest, public ::testing::WithParamInterface<RestartCase> {
 protected:
  // The app as the program runs it, its WhatsApp module's close held; its restart starts the
  // local run's app.
  void startHeld() {
    lumra = std::make_unique<LumraWindow>(
        [this](RootDependency&) {
          RootDependency::Modules modules;
          modules.push_back(std::make_unique<testing::FakeChatModule>(core::MessengerId::imessage));
          auto whatsapp = std::make_unique<HeldCloseModule>(core::MessengerId::whatsapp);
          // Taken before the move, since the app's modules own the object from then on.
          heldModule = whatsapp.get();
          modules.push_back(std::move(whatsapp));
          modules.push_back(std::make_unique<testing::FakeChatModule>(core::MessengerId::telegram));
          return modules;
        },
        std::make_unique<platform::RecordedWindowChrome>(),
        [this](core::ChannelMessenger& channels) {
          auto platform = core::BasePlatform::system(channels);
          platform.urlOpener = std::make_unique<platform::LocalBrowserUrlOpener>(
              std::make_unique<platform::RecordingUrlOpener>(
                  [this](const QUrl& url) { openedElsewhere << url; }));
          return platform;
        },
        RestartCommand{kLocalRun, {}});
    lumra->window().showWhenReady();
    waitUntil([&] { return app() && window().isActiveWindow(); }, 60s);
  }

  // The app the restart started, found by the replaced one's id in its environment.
  static QString restartedApp() {
    // Entries in environ are separated by null bytes and compared whole, so a restart of process
    // 12 does not match one of 123.
    const auto marker = QByteArray(kRestartOfVariable) + '=' +
                        QByteArray::number(QCoreApplication::applicationPid());
    for (const auto& pid : QDir("/proc").entryList(QDir::Dirs)) {
      QFile environment("/proc/" + pid + "/environ");
      if (environment.open(QIODevice::ReadOnly) &&
          environment.readAll().split('\0').contains(marker) && !testing::processGone(pid))
        return pid;
    }
    return {};
  }

  // Not owned, and not to be used once `lumra` is reset.
  HeldCloseModule* heldModule = nullptr;
};

TEST_P(RestartTest, TheNewAppOpensNothingBeforeTheOldEndsOrItsWaitRunsOut) {
  ASSERT_NE(held, nullptr);
  startHeld();
  ASSERT_NO_FATAL_FAILURE(signIn());
  const auto logs = logFiles();

  // Started before the restart is asked for, so the time measured covers the new app's whole wait.
  QElapsedTimer sinceRestart;
  sinceRestart.start();
  testing::await(core::base(app()).update->updateAndRestart());
  // The quit the restart asks for, which waits for the module's close.
  window().close();
  QString restarted;
  const auto endRestarted = qScopeGuard([&] {
    if (restarted.isEmpty() || testing::processGone(restarted)) return;
    ::kill(restarted.toInt(), SIGTERM);
    eventually([&] { return testing::processGone(restarted); }, 60s);
  });
  // Having the mark open shows that the new app has got as far as the lock; before that, finding
  // no open files would prove nothing.
  waitUntil([&] { return !(restarted = restartedApp()).isEmpty() && holdsTheMark(restarted); },
            60s);
  EXPECT_EQ(openedInAppFolders(restarted), QStringList());
  // Lets the old app's close finish, but `lumra` and `held` remain, so the new app still has to
  // wait.
  heldModule->released.complete();

  if (GetParam().oldAppEnds) {
    EXPECT_EQ(openedInAppFolders(restarted), QStringList()) << "the old app still runs";
    EXPECT_EQ(logFiles(), logs);
    // The app goes before the lock, as the new app may open the folder the moment the lock is
    // free. Its new log file shows that it went on.
    lumra.reset();
    held.reset();
    waitUntil([&] { return logFiles() != logs; }, 60s);
    return;
  }
  QStringList opened;
  waitUntil(
      [&] {
        // Gathered at each poll and before the check for the end, because a process that is gone
        // has no descriptors left to list.
        opened << openedInAppFolders(restarted);
        return testing::processGone(restarted);
      },
      kRestartWait + 60s);
  // Ending sooner would mean that the new app gave up before its wait had run out.
  EXPECT_GE(sinceRestart.elapsed(), std::chrono::milliseconds(kRestartWait).count());
  EXPECT_EQ(opened, QStringList());
  EXPECT_EQ(logFiles(), logs);
}

INSTANTIATE_TEST_SUITE_P(OldApp, RestartTest,
                         ::testing::Values(RestartCase{"Ends", true},
                                           RestartCase{"NeverEnds", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lumra::app
