#include "whatsapp/browser/chromium_utils.h"

#include <QCoroFuture>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtConcurrent>

#include "whatsapp/browser/image_download.h"
#include "whatsapp/whatsapp_logging.h"

namespace lumra::whatsapp {
namespace {

constexpr auto kAppName = "Chromium.app";
constexpr auto kExecutable = "Chromium.app/Contents/MacOS/Chromium";

// Hex SHA-256 of a file, or an empty text when it cannot be read.
QByteArray sha256Of(const QString& path) {
  QFile file(path);
  QCryptographicHash hash(QCryptographicHash::Sha256);
  if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file)) return {};
  return hash.result().toHex();
}

QUrl imageUrl(QUrl host, const QString& imageName) {
  auto path = host.path();
  if (!path.endsWith('/')) path += '/';
  host.setPath(path + imageName);
  return host;
}

}  // namespace

ChromiumUtils::ChromiumUtils(QString cacheFolder, ChromiumDownloadSettings settings,
                             platform::ProcessRunner& processes, QNetworkAccessManager& network)
    : _cacheFolder(std::move(cacheFolder)),
      _settings(std::move(settings)),
      _processes(processes),
      _network(network) {}

QString ChromiumUtils::appPath() const {
  return QDir(_cacheFolder).filePath(kAppName);
}

QString ChromiumUtils::executablePath() const {
  return QDir(_cacheFolder).filePath(kExecutable);
}

std::optional<QString> ChromiumUtils::getDownloadedChromeAppPath() const {
  if (QFileInfo(executablePath()).isFile()) return executablePath();
  return std::nullopt;
}

QCoro::Task<platform::ProcessResult> ChromiumUtils::runTool(QString program,
                                                            QStringList arguments) {
  try {
    auto result = co_await _processes.run(program, arguments);
    result.standardError = result.standardError.trimmed();
    co_return result;
  } catch (const platform::ProcessStartError& error) {
    platform::ProcessResult notStarted;
    notStarted.exitCode = -1;
    notStarted.standardError = QString::fromUtf8(error.what());
    co_return notStarted;
  }
}

QCoro::Task<bool> ChromiumUtils::isMacArm64() {
  const QStringList arguments{"-m"};
  const auto uname = co_await runTool("uname", arguments);
  co_return uname.exitCode == 0 && uname.standardOutput.trimmed() == QLatin1String("arm64");
}

QCoro::AsyncGenerator<ChromeDownloadStatus> ChromiumUtils::downloadChromium() {
  const bool arm64 = co_await isMacArm64();
  const QString imageName = QString(arm64 ? "Chromium" : "ChromiumIntel") + ".dmg";
  const auto imagePath = QDir(_cacheFolder).filePath(imageName);
  const auto url = imageUrl(_settings.downloadHost, imageName);
  QDir().mkpath(_cacheFolder);
  qCInfo(lcBrowserProvisioning) << "downloading" << url.toString();
  // Yielded values stay named: g++ 12 may end a temporary before the listener has read it.
  ChromeDownloadStatus next;

  bool downloaded = false;
  auto download = downloadToFile(_network, url, imagePath);
  QCORO_FOREACH(const ChromeDownloadStatus& status, download) {
    downloaded = !std::holds_alternative<ChromeDownloadStatusError>(status);
    next = status;
    co_yield next;
  }
  if (!downloaded) co_return;

  // Nothing downloaded is used before it matches the digest configured for it.
  const auto expected = (arm64 ? _settings.appleSiliconSha256 : _settings.intelSha256).toLower();
  auto hashing = qCoro(QtConcurrent::run(sha256Of, imagePath));
  const auto actual = co_await hashing.waitForFinished();
  if (actual.isEmpty() || actual != expected) {
    QFile::remove(imagePath);
    qCWarning(lcBrowserProvisioning) << "digest mismatch for" << imageName;
    next = ChromeDownloadStatusError{"The downloaded Chromium failed its SHA-256 check"};
    co_yield next;
    co_return;
  }

  next = ChromeDownloadStatusMounting{};
  co_yield next;
  const auto mountPoint = _settings.mountPoint;
  const QStringList attach{"attach", imagePath, "-nobrowse", "-mountpoint", mountPoint};
  const QStringList detach{"detach", mountPoint, "-force"};
  const auto mounted = co_await runTool("hdiutil", attach);
  if (mounted.exitCode != 0) {
    next = ChromeDownloadStatusError{"Failed to mount DMG: " + mounted.standardError};
    co_yield next;
    co_return;
  }

  QDir(appPath()).removeRecursively();
  const QStringList copy{"-R", QDir(mountPoint).filePath(kAppName), appPath()};
  const auto copied = co_await runTool("cp", copy);
  if (copied.exitCode != 0) {
    // A half-copied app must not pass for an installed one.
    QDir(appPath()).removeRecursively();
    co_await runTool("hdiutil", detach);
    next = ChromeDownloadStatusError{"Failed to copy Chromium.app: " + copied.standardError};
    co_yield next;
    co_return;
  }

  const auto unmounted = co_await runTool("hdiutil", detach);
  if (unmounted.exitCode != 0) {
    next = ChromeDownloadStatusError{"Failed to unmount DMG: " + unmounted.standardError};
    co_yield next;
    co_return;
  }
  QFile::remove(imagePath);
  qCInfo(lcBrowserProvisioning) << "installed" << executablePath();
  next = ChromeDownloadStatusDone{executablePath()};
  co_yield next;
}

}  // namespace lumra::whatsapp
