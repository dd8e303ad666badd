/*
 * Provides the TDLib library file for this machine's processor and keeps its path for the whole
 * process. The processor decides both the download folder and the expected SHA-256. A file already
 * on disk is hashed first, and a match spares the download. The path is published, under a mutex,
 * only after the file is in place, and a failed attempt withdraws it.
 */
#include "telegram/engine/tdlib/dylib_loader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <mutex>

#include "core/net/file_download.h"
#include "platform/process/processor_kind.h"
#include "telegram/engine/l.h"
#include "telegram/engine/tdlib_core_exception.h"

namespace lumra::telegram {

namespace {
const char* const kLoaderSource = "DylibLoader";

std::mutex pathMutex;
std::optional<QString>& keptPath() {
  static std::optional<QString> path;
  return path;
}

void keepPath(std::optional<QString> path) {
  std::lock_guard lock(pathMutex);
  keptPath() = std::move(path);
}

// Adds the execute bits to the permissions the file already has.
void makeExecutable(const QString& path) {
  QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner |
                                  QFileDevice::ExeGroup | QFileDevice::ExeOther);
}
}  // namespace

DylibLoader::DylibLoader(DylibSettings settings, platform::ProcessRunner& processes)
    : _settings(std::move(settings)), _processes(processes) {}

DylibLoader::~DylibLoader() = default;

std::optional<QString> DylibLoader::libraryPath() {
  std::lock_guard lock(pathMutex);
  return keptPath();
}

QString DylibLoader::getDylibFile(const QString& name) const {
  return QDir(_settings.supportFolder).filePath(name);
}

QCoro::Task<bool> DylibLoader::isMacArm64() {
  return platform::isArm64Processor(_processes);
}

QCoro::Task<QString> DylibLoader::getBaseUrl() {
  const bool arm = co_await isMacArm64();
  // The closing slash matters: `downloadDylib` appends the file name directly and recognises the
  // arm64 folder by the ending "/M/".
  co_return _settings.downloadHost + "/" + (arm ? "M" : "Intel") + "/";
}

QCoro::Task<> DylibLoader::downloadTelegramDylib(Progress onProgress) {
  try {
    const QString name = _settings.libraryName;
    // The inner progress is dropped, so the caller hears a single 1.0, and only after the path is
    // kept.
    const Progress ignored = [](double) {};
    const QString path = co_await downloadDylib(name, ignored);
    keepPath(path);
  } catch (...) {
    // Also clears a path kept by an earlier success, so `libraryPath` answers nothing after a
    // failure.
    keepPath(std::nullopt);
    throw;
  }
  onProgress(1.0);
}

QCoro::Task<QString> DylibLoader::downloadDylib(QString name, Progress onProgress) {
  const QString path = getDylibFile(name);
  const QString baseUrl = co_await getBaseUrl();
  // Read from the URL rather than asked again, so the digest belongs to the folder being
  // downloaded from.
  const bool arm = baseUrl.endsWith(QLatin1String("/M/"));
  // Lower-cased because the comparison below is byte for byte.
  const QByteArray expected = (arm ? _settings.sha256Arm64 : _settings.sha256Intel).toLower();

  if (QFile::exists(path)) {
    const QByteArray present = co_await core::sha256OfFile(path);
    if (present != expected) {
      L::w(QString("DylibLoader Replacing %1: digest mismatch").arg(name));
      QFile::remove(path);
    }
  }
  if (!QFile::exists(path)) {
    // The body takes the library's name only once its digest matched, so an unverified file
    // never sits where a worker would open it.
    co_await fetch(baseUrl + name, path, expected, onProgress);
    makeExecutable(path);
  }
  onProgress(1.0);
  co_return path;
}

QCoro::Task<> DylibLoader::fetch(QString url, QString path, QByteArray sha256,
                                 Progress onProgress) {
  // Created at the first download and reused by later ones.
  if (!_network) _network = std::make_unique<QNetworkAccessManager>();
  try {
    auto download = core::downloadFile(*_network, QUrl(url), path, sha256, _settings.stallTimeout);
    // Passes on each share as it comes; a failed download surfaces here as a `DownloadError`.
    QCORO_FOREACH(double share, download) {
      onProgress(share);
    }
  } catch (const core::DownloadError& error) {
    // Callers see both kinds of failure as `TdlibCoreException`: a wrong digest names only the
    // file, others carry the URL and cause. Exceptions of other types pass through unchanged.
    if (error.kind() == core::DownloadError::Kind::digest) {
      throw TdlibCoreException("Digest mismatch for " + QFileInfo(path).fileName().toStdString(),
                               kLoaderSource);
    }
    throw TdlibCoreException("Failed to download " + url.toStdString() + ": " + error.what(),
                             kLoaderSource);
  }
}

}  // namespace lumra::telegram
