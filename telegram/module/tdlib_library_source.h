#pragma once

#include <QCoroTask>
#include <QString>
#include <functional>
#include <memory>

#include "telegram/engine/tdlib/dylib_settings.h"

namespace lumra::platform {
class ProcessRunner;
}

namespace lumra::telegram {

class DylibLoader;

// Where the module gets TDLib's JSON library from. GUI thread only.
class TdlibLibrarySource {
 public:
  using Progress = std::function<void(double)>;
  virtual ~TdlibLibrarySource() = default;
  // Puts the verified library in place, reporting progress from 0 to 1; returns its path.
  virtual QCoro::Task<QString> obtain(Progress onProgress) = 0;

  // A build's source: the download host when one is configured, else the prebuilt library of
  // the npm package, which stands in for that host.
  static std::unique_ptr<TdlibLibrarySource> fromBuild(const QString& supportFolder,
                                                       platform::ProcessRunner& processes);
};

// Downloads the library from the configured host, checked against its digest.
class DownloadedTdlib final : public TdlibLibrarySource {
 public:
  DownloadedTdlib(DylibSettings settings, platform::ProcessRunner& processes);
  ~DownloadedTdlib() override;
  QCoro::Task<QString> obtain(Progress onProgress) override;

 private:
  std::unique_ptr<DylibLoader> _loader;
};

// Copies the library from the npm package "@prebuilt-tdlib/linux-x64-glibc" into the support
// folder; the copy takes the library's name only once its digest matched.
class PackagedTdlib final : public TdlibLibrarySource {
 public:
  // `packageFile` is the packaged library, `settings` say where it goes and what it hashes to.
  PackagedTdlib(QString packageFile, DylibSettings settings);
  QCoro::Task<QString> obtain(Progress onProgress) override;

  // The packaged library under the npm packages folder.
  static QString packageFile();

 private:
  QString _packageFile;
  DylibSettings _settings;
};

// A library that is already in place (the scripted stand-in or the real one of the tests).
class PresentTdlib final : public TdlibLibrarySource {
 public:
  explicit PresentTdlib(QString path) : _path(std::move(path)) {}
  QCoro::Task<QString> obtain(Progress onProgress) override;

 private:
  QString _path;
};

}  // namespace lumra::telegram
