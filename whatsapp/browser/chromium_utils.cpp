/*
 * Installs Chromium into the cache folder and reports each step through an async generator.
 * downloadChromium picks the image for the processor, fetches it against its digest, mounts it
 * with hdiutil, copies the app out with cp, then unmounts and deletes the image. A failed step
 * yields an error status and ends the generator. The external tools go through runTool, so their
 * failures show up as exit codes.
 */
#include "whatsapp/browser/chromium_utils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/net/file_download.h"
#include "platform/process/processor_kind.h"
#include "whatsapp/whatsapp_logging.h"

namespace lumra::whatsapp {
namespace {

constexpr auto kAppName = "Chromium.app";
constexpr auto kExecutable = "Chromium.app/Contents/MacOS/Chromium";

// A transfer that moves no byte for this long is given up.
constexpr std::chrono::milliseconds kStallTimeout = std::chrono::seconds(30);

// The status that ends a failed download.
QString describe(const core::DownloadError& error) {
  // The HTTP status and the digest get wording of their own; other kinds, a stalled transfer among
  // them, show the error's text.
  switch (error.kind()) {
    case core::DownloadError::Kind::httpStatus:
      return "Failed to download Chromium: " + QString::number(error.httpStatus());
    case core::DownloadError::Kind::digest:
      return "The downloaded Chromium failed its SHA-256 check";
    default:
      return QString::fromStdString(error.what());
  }
}

// Host paths "/files" and "/files/" both give "/files/Chromium.dmg"; without the added slash the
// first would give "/filesChromium.dmg".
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

// Looks for the executable itself, so an app folder without it does not count as installed.
std::optional<QString> ChromiumUtils::getDownloadedChromeAppPath() const {
  if (QFileInfo(executablePath()).isFile()) return executablePath();
  return std::nullopt;
}

// Takes its arguments by value: the coroutine's frame then owns them while it is suspended.
QCoro::Task<platform::ProcessResult> ChromiumUtils::runTool(QString program,
                                                            QStringList arguments) {
  try {
    auto result = co_await _processes.run(program, arguments);
    result.standardError = result.standardError.trimmed();
    co_return result;
  } catch (const platform::ProcessStartError& error) {
    platform::ProcessResult notStarted;
    // Not 0, so callers need to test the exit code alone.
    notStarted.exitCode = -1;
    notStarted.standardError = QString::fromUtf8(error.what());
    co_return notStarted;
  }
}

QCoro::AsyncGenerator<ChromeDownloadStatus> ChromiumUtils::downloadChromium() {
  const bool arm64 = co_await platform::isArm64Processor(_processes);
  // The same flag selects the digest below; image and digest must belong together.
  const QString imageName = QString(arm64 ? "Chromium" : "ChromiumIntel") + ".dmg";
  const auto imagePath = QDir(_cacheFolder).filePath(imageName);
  const auto url = imageUrl(_settings.downloadHost, imageName);
  qCInfo(lcBrowserProvisioning) << "downloading" << url.toString();
  // Yielded values stay named: g++ 12 may end a temporary before the listener has read it.
  ChromeDownloadStatus next;

  // Nothing downloaded is used before it matches the digest configured for it.
  const auto expected = (arm64 ? _settings.appleSiliconSha256 : _settings.intelSha256).toLower();
  // Carries the message out of the handler, because C++ does not allow co_yield inside a catch
  // block.
  std::optional<QString> failure;
  try {
    auto download = core::downloadFile(_network, url, imagePath, expected, kStallTimeout);
    QCORO_FOREACH(double share, download) {
      next = ChromeDownloadStatusDownloading{share};
      co_yield next;
    }
  } catch (const core::DownloadError& error) {
    if (error.kind() == core::DownloadError::Kind::digest) {
      qCWarning(lcBrowserProvisioning) << "digest mismatch for" << imageName;
    }
    failure = describe(error);
  }
  if (failure) {
    next = ChromeDownloadStatusError{*failure};
    co_yield next;
    co_return;
  }
  // Makes sure a full share is reported, whatever the last one from the transfer was.
  next = ChromeDownloadStatusDownloading{1.0};
  co_yield next;

  next = ChromeDownloadStatusMounting{};
  co_yield next;
  const auto mountPoint = _settings.mountPoint;
  // A mount point fixed in advance spares reading it from hdiutil's output.
  const QStringList attach{"attach", imagePath, "-nobrowse", "-mountpoint", mountPoint};
  const QStringList detach{"detach", mountPoint, "-force"};
  const auto mounted = co_await runTool("hdiutil", attach);
  if (mounted.exitCode != 0) {
    next = ChromeDownloadStatusError{"Failed to mount DMG: " + mounted.standardError};
    co_yield next;
    co_return;
  }

  // cp -R into an existing folder would create Chromium.app inside the old Chromium.app. Removing
  // it only now keeps an earlier install when the download or the mount fails.
  QDir(appPath()).removeRecursively();
  const QStringList copy{"-R", QDir(mountPoint).filePath(kAppName), appPath()};
  const auto copied = co_await runTool("cp", copy);
  if (copied.exitCode != 0) {
    // A half-copied app must not pass for an installed one.
    QDir(appPath()).removeRecursively();
    // The result is not looked at, since the copy's failure is what gets reported.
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
  // The image backs the mounted volume, so it goes only after the unmount.
  QFile::remove(imagePath);
  qCInfo(lcBrowserProvisioning) << "installed" << executablePath();
  next = ChromeDownloadStatusDone{executablePath()};
  co_yield next;
}

}  // namespace lumra::whatsapp
