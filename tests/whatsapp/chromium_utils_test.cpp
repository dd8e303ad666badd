#include "whatsapp/browser/chromium_utils.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QProcess>

#include "platform/process/disk_image_tool_stand_in.h"
#include "platform/process/system_process_runner.h"
#include "support/test_support.h"
#include "testing/browser_image/browser_image.h"
#include "testing/loopback_server/loopback_server.h"
#include "whatsapp/client/cdp/browser.h"

namespace lumra::whatsapp {

// Readable statuses in failure messages.
void PrintTo(const ChromeDownloadStatus& status, std::ostream* out) {
  // gtest finds PrintTo by argument-dependent lookup, so it has to sit in the namespace of the
  // status types; inside the unnamed namespace below it would not be found.
  std::visit(
      [out](const auto& value) {
        using T = std::decay_t<decltype(value)>;
        // The alternatives have different fields, so each branch must be compiled for its own type
        // alone; a plain if would look up `progress` in types without it.
        if constexpr (std::is_same_v<T, ChromeDownloadStatusDownloading>)
          *out << "Downloading(" << value.progress << ")";
        if constexpr (std::is_same_v<T, ChromeDownloadStatusMounting>) *out << "Mounting";
        if constexpr (std::is_same_v<T, ChromeDownloadStatusDone>)
          *out << "Done(" << value.path.toStdString() << ")";
        if constexpr (std::is_same_v<T, ChromeDownloadStatusError>)
          *out << "Error(" << value.message.toStdString() << ")";
      },
      status);
}

namespace {

using namespace std::chrono_literals;
using platform::ProcessResult;
using testing::await;

// The exact bytes the installed executable must hold, which tells the new app from the old one.
constexpr auto kWrapper = testing::kChromiumWrapper;
// Relative to the cache folder, as executable() joins it.
const QString kExecutable = QLatin1String(testing::kChromiumExecutable);

// Without the app the image still mounts, but copying Chromium.app out of it fails.
QByteArray buildImage(const testing::TempDir& scratch, bool withApp) {
  return testing::chromiumImage(scratch.path(), withApp);
}

// Lower-case hex, 64 digits, the form in which the settings take their digests.
QByteArray sha256(const QByteArray& bytes) {
  return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

// The real tools behind the disk-image stand-in; records every run and lets a test answer one
// program itself.
class RecordingRunner final : public platform::ProcessRunner {
 public:
  using Answer = std::function<std::optional<ProcessResult>(const QStringList& command)>;
  Answer answer = [](const QStringList&) { return std::nullopt; };
  // Program first, then its arguments, in the order the commands were run.
  std::vector<QStringList> commands;

  // Records before it asks for an answer, so commands a test answers itself are listed too. The
  // parameters are values because the coroutine may suspend and still need them.
  QCoro::Task<ProcessResult> run(QString program, QStringList arguments) override {
    const QStringList command = QStringList{program} + arguments;
    commands.push_back(command);
    if (auto answered = answer(command)) co_return *answered;
    co_return co_await _tools.run(program, arguments);
  }

 private:
  // Must stay declared before _tools, which is constructed from it: members are initialised in
  // declaration order.
  platform::SystemProcessRunner _system;
  platform::DiskImageToolStandIn _tools{_system};
};

// Takes `utils` by reference, so the caller has to keep it alive until the task is done;
// provision() does so by awaiting the task while its own instance is in scope.
QCoro::Task<std::vector<ChromeDownloadStatus>> collect(ChromiumUtils& utils) {
  std::vector<ChromeDownloadStatus> statuses;
  auto download = utils.downloadChromium();
  QCORO_FOREACH(const ChromeDownloadStatus& status, download) {
    statuses.push_back(status);
  }
  co_return statuses;
}

// For "arm64" the output is "arm64\n" with exit code 0, line end included as the real tool prints
// it. Other programs get no answer and so reach the tools.
std::optional<ProcessResult> answerUname(const QStringList& command, const QString& machine) {
  if (command.value(0) != "uname") return std::nullopt;
  return ProcessResult{.exitCode = 0, .standardOutput = machine + "\n", .standardError = {}};
}

class ChromiumUtilsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    image = buildImage(_scratch, /*withApp=*/true);
    _server.serve("/dl/ChromiumIntel.dmg", image.toStdString());
    _server.serve("/dl/Chromium.dmg", image.toStdString());
    // The same bytes without their size, which leaves the client nothing to measure progress
    // against.
    _server.serve("/chunked/ChromiumIntel.dmg", image.toStdString(), /*announceLength=*/false);
    QFile onDisk(_scratch.file("served.dmg"));
    onDisk.open(QIODevice::WriteOnly);
    onDisk.write(image);
    _server.serveFile("/disk/ChromiumIntel.dmg", onDisk.fileName());
    // A route whose file does not exist; the tests expect a 404 from it, as from a path with no
    // route.
    _server.serveFile("/gone/ChromiumIntel.dmg", _scratch.file("missing.dmg"));
    _server.start();
    // Both routes under /dl serve the same image, so both digests are right until a test spoils
    // one.
    settings = ChromiumDownloadSettings{.downloadHost = _server.url("/dl"),
                                        .appleSiliconSha256 = sha256(image),
                                        .intelSha256 = sha256(image),
                                        .mountPoint = _cache.file("mount/Chromium")};
    // Pins the processor, so ChromiumIntel.dmg is expected whatever machine runs the tests.
    runner.answer = [](const QStringList& command) { return answerUname(command, "x86_64"); };
  }

  // Builds a new instance from the current settings, so a change made between two calls takes
  // effect in the second.
  std::vector<ChromeDownloadStatus> provision() {
    ChromiumUtils utils(_cache.path(), settings, runner, _network);
    return await(collect(utils), 30s);
  }

  // A fresh instance has to find the app on disk; nothing remembered from provisioning can answer
  // for it.
  ChromiumUtils utils() { return ChromiumUtils(_cache.path(), settings, runner, _network); }
  QString cacheFile(const QString& name) const { return _cache.file(name); }
  QString executable() const { return _cache.file(kExecutable); }

  // Holds what the server side needs; _cache is where the app is installed and the image mounted.
  testing::TempDir _scratch;
  testing::TempDir _cache;
  testing::LoopbackServer _server;
  QNetworkAccessManager _network;
  QByteArray image;
  ChromiumDownloadSettings settings;
  RecordingRunner runner;
};

TEST_F(ChromiumUtilsTest, ReportsProgressThenMountsAndReplacesTheOldApp) {
  // An older install with a different executable and an extra file, to tell replacing it from
  // merging into it.
  QDir().mkpath(cacheFile("Chromium.app/Contents/MacOS"));
  QFile old(executable());
  old.open(QIODevice::WriteOnly);
  old.write("old");
  old.close();
  QFile(cacheFile("Chromium.app/stale")).open(QIODevice::WriteOnly);

  const auto statuses = provision();

  // Two progress statuses at least, then mounting and done.
  ASSERT_GE(statuses.size(), 4u);
  std::vector<double> progress;
  for (const auto& status : statuses) {
    if (auto* downloading = std::get_if<ChromeDownloadStatusDownloading>(&status)) {
      progress.push_back(downloading->progress);
    }
  }
  // How many chunks the socket hands over depends on the machine's load: at least one.
  EXPECT_GE(progress.size(), 2u) << "a status per chunk and the final 1.0";
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
  EXPECT_GT(progress.front(), 0.0);
  EXPECT_EQ(progress.back(), 1.0);
  // The progress statuses come first without a gap: with three of them, index 3 is Mounting, index
  // 4 is Done and the size is 5.
  EXPECT_EQ(statuses.at(progress.size()), ChromeDownloadStatus(ChromeDownloadStatusMounting{}));
  EXPECT_EQ(statuses.back(), ChromeDownloadStatus(ChromeDownloadStatusDone{executable()}));
  EXPECT_EQ(statuses.size(), progress.size() + 2);

  QFile installed(executable());
  ASSERT_TRUE(installed.open(QIODevice::ReadOnly));
  EXPECT_EQ(installed.readAll(), QByteArray(kWrapper));
  EXPECT_TRUE(QFileInfo(executable()).isExecutable());
  // The old app must go before the copy: cp -R onto an existing folder would put the new app
  // inside it and keep this file.
  EXPECT_FALSE(QFile::exists(cacheFile("Chromium.app/stale")));
  EXPECT_FALSE(QFile::exists(cacheFile("ChromiumIntel.dmg")));
  EXPECT_FALSE(QFileInfo::exists(settings.mountPoint));
  EXPECT_EQ(utils().getDownloadedChromeAppPath(), executable());

  const auto image = cacheFile("ChromiumIntel.dmg");
  // The whole sequence in order: the processor picks the image, and the detach comes after the
  // copy that reads from the mount.
  EXPECT_EQ(runner.commands,
            (std::vector<QStringList>{
                {"uname", "-m"},
                {"hdiutil", "attach", image, "-nobrowse", "-mountpoint", settings.mountPoint},
                {"cp", "-R", settings.mountPoint + "/Chromium.app", cacheFile("Chromium.app")},
                {"hdiutil", "detach", settings.mountPoint, "-force"}}));
}

TEST_F(ChromiumUtilsTest, FetchesTheImageOfTheProcessor) {
  struct Case {
    std::optional<QString> machine;  // none: uname cannot be run
    std::string expectedPath;
  };
  for (const auto& c : {Case{"arm64", "/dl/Chromium.dmg"}, Case{"x86_64", "/dl/ChromiumIntel.dmg"},
                        Case{std::nullopt, "/dl/ChromiumIntel.dmg"}}) {
    // The server's list grows over the cases, so only the paths after this position belong to the
    // current one.
    const auto earlier = _server.requestedPaths().size();
    // Otherwise the app from the case before would still be there and could hide a failed install.
    QDir(cacheFile("Chromium.app")).removeRecursively();
    runner.answer = [machine =
                         c.machine](const QStringList& command) -> std::optional<ProcessResult> {
      if (command.value(0) != "uname") return std::nullopt;
      if (!machine)
        return ProcessResult{.exitCode = -1, .standardOutput = {}, .standardError = "no uname"};
      return answerUname(command, *machine);
    };
    // Only the digest of the expected image is right, so the right one must have been checked.
    const bool arm = c.expectedPath == "/dl/Chromium.dmg";
    // "00" cannot equal a 64-digit digest, so picking the wrong image or the wrong digest ends in
    // an error.
    settings.appleSiliconSha256 = arm ? sha256(image) : "00";
    settings.intelSha256 = arm ? "00" : sha256(image);

    const auto statuses = provision();
    const auto paths = _server.requestedPaths();
    EXPECT_EQ(std::vector(paths.begin() + earlier, paths.end()), std::vector{c.expectedPath});
    EXPECT_EQ(statuses.back(), ChromeDownloadStatus(ChromeDownloadStatusDone{executable()}))
        << c.expectedPath;
  }
}

TEST_F(ChromiumUtilsTest, WithoutASizeOnlyTheFinalProgressIsReported) {
  settings.downloadHost = _server.url("/chunked");
  const auto statuses = provision();
  // With no total there is no fraction to report on the way, so 1.0 at the end stands alone.
  EXPECT_EQ(statuses, (std::vector<ChromeDownloadStatus>{ChromeDownloadStatusDownloading{1.0},
                                                         ChromeDownloadStatusMounting{},
                                                         ChromeDownloadStatusDone{executable()}}));
}

// As the local run serves it: read from disk as it goes out, its size announced.
TEST_F(ChromiumUtilsTest, AnImageServedFromDiskArrivesWholeWithItsProgress) {
  settings.downloadHost = _server.url("/disk");
  const auto statuses = provision();
  ASSERT_GE(statuses.size(), 4u);
  const auto* first = std::get_if<ChromeDownloadStatusDownloading>(&statuses.front());
  ASSERT_NE(first, nullptr);
  // A first value below 1.0 proves that progress came before the end, which needs the announced
  // size.
  EXPECT_LT(first->progress, 1.0);
  EXPECT_EQ(statuses.back(), ChromeDownloadStatus(ChromeDownloadStatusDone{executable()}));
}

TEST_F(ChromiumUtilsTest, DownloadFailuresAreOneErrorStatus) {
  for (const auto* missing : {"/missing", "/gone"}) {
    settings.downloadHost = _server.url(missing);
    // The error is the whole list: no progress status may come before it.
    EXPECT_EQ(provision(), (std::vector<ChromeDownloadStatus>{
                               ChromeDownloadStatusError{"Failed to download Chromium: 404"}}))
        << missing;
  }

  // Here no HTTP status exists, so the message comes from the network layer and only its key word
  // is compared.
  settings.downloadHost = testing::refusingUrl("/dl");
  const auto statuses = provision();
  ASSERT_EQ(statuses.size(), 1u);
  const auto* error = std::get_if<ChromeDownloadStatusError>(&statuses.front());
  ASSERT_NE(error, nullptr);
  EXPECT_TRUE(error->message.contains("refused")) << error->message.toStdString();
  EXPECT_EQ(utils().getDownloadedChromeAppPath(), std::nullopt);
}

TEST_F(ChromiumUtilsTest, ADigestMismatchDeletesTheImageAndInstallsNothing) {
  settings.intelSha256 = sha256("something else");
  const auto statuses = provision();

  // Progress may be reported before the check, so the error is looked for at the end.
  EXPECT_EQ(statuses.back(), ChromeDownloadStatus(ChromeDownloadStatusError{
                                 "The downloaded Chromium failed its SHA-256 check"}));
  EXPECT_TRUE(std::none_of(statuses.begin(), statuses.end(), [](const auto& status) {
    return std::holds_alternative<ChromeDownloadStatusMounting>(status);
  }));
  EXPECT_FALSE(QFile::exists(cacheFile("ChromiumIntel.dmg")));
  EXPECT_EQ(utils().getDownloadedChromeAppPath(), std::nullopt);
  // No attach was run: the digest is checked before any tool touches the image.
  EXPECT_EQ(runner.commands, (std::vector<QStringList>{{"uname", "-m"}}));
}

TEST_F(ChromiumUtilsTest, ToolFailuresEndWithAnErrorStatusAndLeaveNothingMounted) {
  const auto appless = buildImage(testing::TempDir(), /*withApp=*/false);
  _server.serve("/broken/ChromiumIntel.dmg", "not a disk image");
  _server.serve("/appless/ChromiumIntel.dmg", appless.toStdString());
  struct Case {
    QString host;
    QByteArray digest;
    bool failDetach;
    QString expectedStart;
  };
  // Each digest matches the bytes served, so every case passes the check and fails in its tool:
  // attach, copy, then detach.
  const std::vector<Case> cases = {
      {"/broken", sha256("not a disk image"), false,
       "Failed to mount DMG: hdiutil: attach failed - "},
      {"/appless", sha256(appless), false, "Failed to copy Chromium.app: "},
      {"/dl", sha256(image), true, "Failed to unmount DMG: hdiutil: detach failed - Resource busy"},
  };
  for (const auto& c : cases) {
    settings.downloadHost = _server.url(c.host);
    settings.intelSha256 = c.digest;
    runner.answer = [&c](const QStringList& command) -> std::optional<ProcessResult> {
      // The program is element 0, so in {"hdiutil", "detach", ...} the verb is element 1; value()
      // gives an empty string for a shorter command.
      if (c.failDetach && command.value(1) == "detach") {
        return ProcessResult{.exitCode = 1,
                             .standardOutput = {},
                             .standardError = "hdiutil: detach failed - Resource busy\n"};
      }
      return answerUname(command, "x86_64");
    };

    const auto statuses = provision();
    ASSERT_GE(statuses.size(), 2u);
    EXPECT_EQ(statuses.at(statuses.size() - 2),
              ChromeDownloadStatus(ChromeDownloadStatusMounting{}));
    const auto* error = std::get_if<ChromeDownloadStatusError>(&statuses.back());
    ASSERT_NE(error, nullptr) << c.host.toStdString();
    EXPECT_TRUE(error->message.startsWith(c.expectedStart)) << error->message.toStdString();
    if (!c.failDetach) {
      EXPECT_FALSE(QFileInfo::exists(settings.mountPoint)) << c.host.toStdString();
      EXPECT_EQ(utils().getDownloadedChromeAppPath(), std::nullopt) << c.host.toStdString();
    }
  }
}

TEST_F(ChromiumUtilsTest, TheAppCountsAsInstalledOnlyWithItsExecutable) {
  QDir().mkpath(cacheFile("Chromium.app/Contents/MacOS"));
  // The folder alone does not count, as a copy broken off early might leave it; an empty file at
  // the executable's path is enough.
  EXPECT_EQ(utils().getDownloadedChromeAppPath(), std::nullopt);
  QFile(executable()).open(QIODevice::WriteOnly);
  EXPECT_EQ(utils().getDownloadedChromeAppPath(), executable());
}

TEST_F(ChromiumUtilsTest, TheProvisionedAppRunsAsTheBrowser) {
  const auto statuses = provision();
  const auto* done = std::get_if<ChromeDownloadStatusDone>(&statuses.back());
  ASSERT_NE(done, nullptr);

  // Declared before the browser, so the folder outlives the browser handle that uses it.
  testing::TempDir profile;
  auto browser = await(cdp::Browser::launch({.executablePath = done->path,
                                             .headless = true,
                                             .args = {},
                                             .userDataDir = profile.path(),
                                             .timeout = 60s}),
                       60s);
  auto page = await(browser->newPage(), 60s);
  EXPECT_EQ(await(page->evaluate("() => 1 + 1"), 60s), nlohmann::json(2));
  await(browser->close(), 60s);
}

}  // namespace
}  // namespace lumra::whatsapp
