/*
 * Chooses where TDLib's library comes from and puts it in place before handing out its path. A
 * configured download host selects the loader; otherwise the packaged file is copied through a
 * side file and its digest checked. Callers wait on obtain() alone and need not know which source
 * they hold.
 */
#include "telegram/module/tdlib_library_source.h"

#include <QDir>
#include <QFile>

#include "core/assets/node_modules.h"
#include "core/net/file_download.h"
#include "telegram/engine/tdlib/dylib_loader.h"
#include "telegram/engine/tdlib_core_exception.h"

namespace lumra::telegram {

namespace {
constexpr const char* kSource = "TdlibLibrarySource";
}

std::unique_ptr<TdlibLibrarySource> TdlibLibrarySource::fromBuild(
    const QString& supportFolder, platform::ProcessRunner& processes) {
  DylibSettings settings = DylibSettings::fromBuild(supportFolder);
  if (!settings.downloadHost.isEmpty())
    return std::make_unique<DownloadedTdlib>(std::move(settings), processes);
  return std::make_unique<PackagedTdlib>(PackagedTdlib::packageFile(), std::move(settings));
}

DownloadedTdlib::DownloadedTdlib(DylibSettings settings, platform::ProcessRunner& processes)
    : _loader(std::make_unique<DylibLoader>(std::move(settings), processes)) {}

// Defined here because the header only declares DylibLoader, and deleting it needs the full type.
DownloadedTdlib::~DownloadedTdlib() = default;

QCoro::Task<QString> DownloadedTdlib::obtain(Progress onProgress) {
  co_await _loader->downloadTelegramDylib(std::move(onProgress));
  // Read only after the download has finished, as the dereference relies on the path being set.
  co_return *DylibLoader::libraryPath();
}

PackagedTdlib::PackagedTdlib(QString packageFile, DylibSettings settings)
    : _packageFile(std::move(packageFile)), _settings(std::move(settings)) {}

QString PackagedTdlib::packageFile() {
  return core::nodeModulesFolder() +
         QStringLiteral("/@prebuilt-tdlib/linux-x64-glibc/libtdjson.so");
}

QCoro::Task<QString> PackagedTdlib::obtain(Progress onProgress) {
  const QString path = QDir(_settings.supportFolder).filePath(_settings.libraryName);
  // Digests are compared byte for byte, so the configured one is brought to lower case first.
  const QByteArray expected = _settings.sha256Intel.toLower();
  // A matching library from an earlier run is reused; one that differs falls through and is
  // replaced.
  if (QFile::exists(path) && co_await core::sha256OfFile(path) == expected) {
    onProgress(1.0);
    co_return path;
  }
  QDir().mkpath(_settings.supportFolder);
  // The copy takes the library's name only once its digest matched, so an unverified file never
  // sits where a worker would open it.
  const QString side = path + QStringLiteral(".part");
  // QFile::copy does not overwrite, so a side file left by an interrupted run would make it fail.
  QFile::remove(side);
  if (!QFile::copy(_packageFile, side))
    throw TdlibCoreException("Failed to copy " + _packageFile.toStdString(), kSource);
  // The module scales this by 0.9, so its own progress reads 0.45 here.
  onProgress(0.5);
  if (co_await core::sha256OfFile(side) != expected) {
    QFile::remove(side);
    throw TdlibCoreException("Digest mismatch for " + _settings.libraryName.toStdString(), kSource);
  }
  // QFile::rename does not overwrite either; the old library goes only now that its replacement
  // has matched.
  QFile::remove(path);
  if (!QFile::rename(side, path))
    throw TdlibCoreException("Failed to place " + path.toStdString(), kSource);
  onProgress(1.0);
  co_return path;
}

// Does no digest check: the path is returned as it was given.
QCoro::Task<QString> PresentTdlib::obtain(Progress onProgress) {
  onProgress(1.0);
  co_return QString(_path);  // a copy: co_return would move the member out
}

}  // namespace lumra::telegram
