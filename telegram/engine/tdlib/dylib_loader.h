#pragma once

#include <QCoroTask>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "platform/process/process_runner.h"
#include "telegram/engine/tdlib/dylib_settings.h"

class QNetworkAccessManager;

namespace lumra::telegram {

// Fetches TDLib's JSON library into the application-support folder on first start and checks
// its SHA-256 digest before the file takes its final name, is made executable or is opened. A
// present file that does not match is replaced. GUI thread only.
class DylibLoader {
 public:
  using Progress = std::function<void(double)>;

  // `processes` runs `uname`, which tells the processor kind.
  DylibLoader(DylibSettings settings, platform::ProcessRunner& processes);
  ~DylibLoader();

  // Makes sure the verified library is in place, keeps its path for the process, then reports
  // 1.0. On failure the kept path is cleared and the error is rethrown.
  QCoro::Task<> downloadTelegramDylib(Progress onProgress);

  // Returns the verified file's path; reports the download's fraction and 1.0 at the end.
  QCoro::Task<QString> downloadDylib(QString name, Progress onProgress);

  QCoro::Task<QString> getBaseUrl();
  QCoro::Task<bool> isMacArm64();
  QString getDylibFile(const QString& name) const;

  // The verified library of this process, once `downloadTelegramDylib` succeeded.
  static std::optional<QString> libraryPath();

 private:
  QCoro::Task<> fetch(QString url, QString path, QByteArray sha256, Progress onProgress);

  DylibSettings _settings;
  platform::ProcessRunner& _processes;
  std::unique_ptr<QNetworkAccessManager> _network;
};

}  // namespace lumra::telegram
