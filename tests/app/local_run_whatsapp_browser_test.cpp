#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <filesystem>

#include "core/utils/app_window_listener.h"
#include "testing/browser_image/browser_image.h"
#include "tests/app/local_run_fixture.h"
#include "whatsapp/module/whatsapp_chat_module.h"

namespace lumra::app {
namespace {

// The real WhatsApp module over the fake web client, its browser installed as the local run's
// download leaves it; the app also runs as the program itself, on this test's folders, to be
// killed. Nothing of an earlier app may keep the next one from WhatsApp.
class LocalRunWhatsappBrowserTest : public LocalRunTest {
 protected:
  LocalRunWhatsappBrowserTest() {
    qputenv("XDG_CACHE_HOME", scopes.dir.file("cache").toUtf8());
    // The program's own names, so that the app in the test and the program share their folders.
    QCoreApplication::setOrganizationName(QStringLiteral("Lumra"));
    QCoreApplication::setApplicationName(QStringLiteral("Lumra"));
  }
  ~LocalRunWhatsappBrowserTest() override {
    if (program.state() != QProcess::NotRunning) {
      program.kill();
      program.waitForFinished();
    }
    QCoreApplication::setOrganizationName(organization);
    QCoreApplication::setApplicationName(application);
    qunsetenv("XDG_CACHE_HOME");
  }

  QString cacheFolder() const {
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
  }
  QString profile() const {
    return QDir(cacheFolder()).filePath(QStringLiteral("whatsapp-cache/session-whatsapp"));
  }
  // The browsers, by process group, running on our profile.
  QSet<QString> browsers() const { return testing::browserGroups(profile()); }
  QString launchStarted() const { return scopes.dir.file("launch-started"); }
  // The program's launch under way, its browser on record. The wrapper's first line may run
  // before the program has written the record, on a busy machine well before.
  bool launchRecorded() const {
    return QFile::exists(launchStarted()) &&
           testing::recordsAnyOf(QDir(cacheFolder()).filePath("whatsapp-cache/launched-browsers"),
                                 browsers());
  }

  // The browser as the download installs it; one that takes `pause` to start, having left
  // `launchStarted()` on its way.
  void installBrowser(std::chrono::seconds pause = 0s) {
    const auto path = QDir(cacheFolder()).filePath(QLatin1String(testing::kChromiumExecutable));
    testing::writeChromiumWrapper(path);
    if (pause == 0s) return;
    QFile script(path);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
    script.write("#!/bin/sh\ntouch '" + launchStarted().toUtf8() + "'\nsleep " +
                 QByteArray::number(qint64(pause.count())) + "\nexec /usr/bin/chromium \"$@\"\n");
  }

  whatsapp::WhatsappChatModule& whatsapp() {
    return scope().chatModulesAggregator->getModule<whatsapp::WhatsappChatModule>();
  }
  void startWhatsapp(std::chrono::milliseconds pairAfter) {
    start(std::make_shared<testing::LocalWhatsapp>(seed, pairAfter));
  }
  // Signed in, or showing its QR code to be.
  void waitForWhatsapp(core::ChatModuleStatus status) {
    ASSERT_NO_THROW(waitUntil(
        [&] {
          auto* client = whatsapp().client();
          return whatsapp().status().value() == status &&
                 (status != core::ChatModuleStatus::unauthorized ||
                  client->qrCodeNotifier().value().has_value());
        },
        150s))
        << "WhatsApp at status " << int(whatsapp().status().value()) << ", start error "
        << whatsapp().startError().value_or("none").toStdString();
  }
  // Quits by ⌘Q and answers how long the quit took.
  std::chrono::milliseconds quit(const std::function<void()>& askToQuit) {
    QElapsedTimer quitting;
    quitting.start();
    QTimer::singleShot(0, &window(), askToQuit);
    int exitCode = -1;
    EXPECT_NO_THROW(exitCode = testing::execUntilQuit(60s)) << "the app did not quit";
    EXPECT_EQ(exitCode, 0);
    lumra.reset();
    return std::chrono::milliseconds(quitting.elapsed());
  }
  void quitByKey() {
    quit([&] { QTest::keyClick(window().windowHandle(), Qt::Key_Q, Qt::ControlModifier); });
  }

  // The local run's program on this test's folders, as scripts/run starts it.
  void startProgram() {
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_CONFIG_HOME", scopes.dir.file("config"));
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(QStringLiteral(LUMRA_BUILD_DIR "/testing/local_run/lumra_local"), {});
    ASSERT_TRUE(program.waitForStarted());
  }
  // The program, killed as a crash or a lost display would end it: nothing of its close runs.
  void killProgram() {
    ::kill(pid_t(program.processId()), SIGKILL);
    program.waitForFinished();
  }
  bool programSays(const QByteArray& line) {
    output += program.readAll();
    return output.contains(line);
  }

  const std::vector<testing::SeedDialog> seed = testing::loadSeed(testing::defaultSeedPath());
  const QString organization = QCoreApplication::organizationName();
  const QString application = QCoreApplication::applicationName();
  QProcess program;
  QByteArray output;
};

// The page's own diagnostics, on the program's console: the page is signed in and loaded.
constexpr auto kPageReady = "onAppStateHasSyncedEvent:emitEvent";

// The window closes while WhatsApp's browser takes longer to start than the app gives its close:
// the app quits once that browser has ended, well within its bound, and the next start shows
// the QR code.
TEST_F(LocalRunWhatsappBrowserTest, AWindowClosedDuringASlowBrowserStartQuitsInTimeLeavingNone) {
  constexpr auto bound = core::AppWindowListener::kCloseTimeout;
  installBrowser(std::chrono::duration_cast<std::chrono::seconds>(bound) + 5s);
  startWhatsapp(1h);
  ASSERT_NO_FATAL_FAILURE(signIn());
  ASSERT_NO_THROW(waitUntil([&] { return QFile::exists(launchStarted()); }, 120s));
  const auto starting = browsers();
  ASSERT_FALSE(starting.isEmpty());

  const auto took = quit([&] { window().close(); });
  EXPECT_LT(took.count(), bound.count()) << "the close waited for the browser to start";
  EXPECT_EQ(testing::processesIn(starting), 0);

  installBrowser();
  startWhatsapp(1h);
  waitForChats();
  ASSERT_NO_FATAL_FAILURE(waitForWhatsapp(core::ChatModuleStatus::unauthorized));
  quitByKey();
}

// The program dies without its close, during its browser's launch or once signed in: the next
// start reaches WhatsApp signed in, with one browser of ours on the profile, the one left
// running when it could be reached.
TEST_F(LocalRunWhatsappBrowserTest, AfterTheAppWasKilledTheNextStartReachesWhatsappWithOneBrowser) {
  // A first start signs in to the app and pairs WhatsApp; it quits as usual.
  installBrowser();
  startWhatsapp(0ms);
  ASSERT_NO_FATAL_FAILURE(signIn());
  ASSERT_NO_FATAL_FAILURE(waitForWhatsapp(core::ChatModuleStatus::ready));
  quitByKey();
  ASSERT_TRUE(browsers().isEmpty());

  struct Case {
    const char* name;
    std::chrono::seconds browserStart;
    // Until the program is killed.
    std::function<bool()> reached;
    bool reused;
  };
  const std::vector<Case> cases = {
      {"during the launch", 5s, [&] { return launchRecorded(); }, false},
      {"signed in", 0s, [&] { return programSays(kPageReady); }, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QFile::remove(launchStarted());
    output.clear();
    installBrowser(c.browserStart);
    ASSERT_NO_FATAL_FAILURE(startProgram());
    ASSERT_NO_THROW(waitUntil(c.reached, 150s)) << output.toStdString();
    killProgram();
    const auto left = browsers();
    ASSERT_EQ(left.size(), 1);
    // A launch cut short goes on: its browser takes the profile.
    const auto holdsProfile = [&] {
      std::error_code error;
      const auto lock = std::filesystem::read_symlink(
          QDir(profile()).filePath("SingletonLock").toStdString(), error);
      const auto holder =
          testing::statFields(QString::fromStdString(lock.string()).section('-', -1));
      return holder.size() > 2 && holder.at(0) != "Z" && left.contains(holder.at(2));
    };
    ASSERT_NO_THROW(waitUntil(holdsProfile, 150s));

    installBrowser();
    startWhatsapp(1h);
    waitForChats();
    ASSERT_NO_FATAL_FAILURE(waitForWhatsapp(core::ChatModuleStatus::ready));
    EXPECT_EQ(browsers().size(), 1);
    EXPECT_EQ(browsers() == left, c.reused);
    quitByKey();
    EXPECT_TRUE(browsers().isEmpty());
  }
}

}  // namespace
}  // namespace lumra::app
