#include "telegram/engine/tdlib/dylib_loader.h"

#include <QCoroFuture>
#include <QCoroNetworkReply>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QtConcurrent>
#include <algorithm>
#include <mutex>

#include "core/completer.h"
#include "telegram/engine/l.h"
#include "telegram/engine/tdlib_core_exception.h"

namespace lumra::telegram {

namespace {
const char* const kSource = "DylibLoader";
constexpr int kTransferTimeoutMs = 10'000;

std::mutex pathMutex;
std::optional<QString>& keptPath() {
  static std::optional<QString> path;
  return path;
}

void keepPath(std::optional<QString> path) {
  std::lock_guard lock(pathMutex);
  keptPath() = std::move(path);
}

// Hex SHA-256 of a file; empty when the file cannot be read.
QByteArray hashFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return QByteArray();
  QCryptographicHash hash(QCryptographicHash::Sha256);
  hash.addData(&file);
  return hash.result().toHex();
}

// Off the GUI thread. (Each co_await here stands alone in its statement: g++ 12 mishandles
// coroutine arguments and temporaries inside larger co_await expressions.)
QCoro::Task<QByteArray> sha256Of(QString path) {
  auto hashing = QtConcurrent::run(&hashFile, path);
  const QByteArray digest = co_await hashing;
  co_return digest;
}

// A coroutine may resume from inside the object's own signal; the object must outlive that.
struct DeleteLater {
  void operator()(QObject* object) const { object->deleteLater(); }
};

void makeExecutable(const QString& path) {
  QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner |
                                  QFileDevice::ExeGroup | QFileDevice::ExeOther);
}
}  // namespace

DylibLoader::DylibLoader(DylibSettings settings) : _settings(std::move(settings)) {}

DylibLoader::~DylibLoader() = default;

std::optional<QString> DylibLoader::libraryPath() {
  std::lock_guard lock(pathMutex);
  return keptPath();
}

QString DylibLoader::getDylibFile(const QString& name) const {
  return QDir(_settings.supportFolder).filePath(name);
}

QCoro::Task<bool> DylibLoader::isMacArm64() {
  std::unique_ptr<QProcess, DeleteLater> uname(new QProcess);
  core::Completer<bool> ran;
  QObject::connect(uname.get(), &QProcess::finished, uname.get(),
                   [ran]() mutable { ran.complete(true); });
  QObject::connect(uname.get(), &QProcess::errorOccurred, uname.get(),
                   [ran](QProcess::ProcessError error) mutable {
                     if (error == QProcess::FailedToStart) ran.complete(false);
                   });
  const QStringList arguments(QString("-m"));
  uname->start(_settings.unameProgram, arguments);
  auto finished = ran.wait();
  const bool started = co_await finished;
  if (!started || uname->exitStatus() != QProcess::NormalExit || uname->exitCode() != 0) {
    co_return false;
  }
  const QString machine = QString::fromUtf8(uname->readAllStandardOutput()).trimmed();
  // Linux names the same processor "aarch64".
  co_return machine == QLatin1String("arm64") || machine == QLatin1String("aarch64");
}

QCoro::Task<QString> DylibLoader::getBaseUrl() {
  const bool arm = co_await isMacArm64();
  co_return _settings.downloadHost + "/" + (arm ? "M" : "Intel") + "/";
}

QCoro::Task<> DylibLoader::downloadTelegramDylib(Progress onProgress) {
  try {
    const QString name = _settings.libraryName;
    const Progress ignored = [](double) {};
    const QString path = co_await downloadDylib(name, ignored);
    keepPath(path);
  } catch (...) {
    keepPath(std::nullopt);
    throw;
  }
  onProgress(1.0);
}

QCoro::Task<QString> DylibLoader::downloadDylib(QString name, Progress onProgress) {
  const QString path = getDylibFile(name);
  const QString baseUrl = co_await getBaseUrl();
  const bool arm = baseUrl.endsWith(QLatin1String("/M/"));
  const QByteArray expected = (arm ? _settings.sha256Arm64 : _settings.sha256Intel).toLower();

  if (QFile::exists(path)) {
    const QByteArray present = co_await sha256Of(path);
    if (present != expected) {
      L::w(QString("DylibLoader Replacing %1: digest mismatch").arg(name));
      QFile::remove(path);
    }
  }
  if (!QFile::exists(path)) {
    // The body goes to a side file that takes the library's name only once its digest matched,
    // so an unverified file never sits where a worker would open it.
    const QString partial = path + ".part";
    const QString url = baseUrl + name;
    co_await fetch(url, partial, onProgress);
    const QByteArray fetched = co_await sha256Of(partial);
    if (fetched != expected) {
      QFile::remove(partial);
      throw TdlibCoreException("Digest mismatch for " + name.toStdString(), kSource);
    }
    QFile::remove(path);
    if (!QFile::rename(partial, path)) {
      QFile::remove(partial);
      throw TdlibCoreException("Cannot move " + name.toStdString() + " into place", kSource);
    }
    makeExecutable(path);
  }
  onProgress(1.0);
  co_return path;
}

QCoro::Task<> DylibLoader::fetch(QString url, QString target, Progress onProgress) {
  QDir().mkpath(QFileInfo(target).absolutePath());
  QFile file(target);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    throw TdlibCoreException(
        "Cannot write " + target.toStdString() + ": " + file.errorString().toStdString(), kSource);
  }
  if (!_network) _network = std::make_unique<QNetworkAccessManager>();
  QNetworkRequest request{QUrl(url)};
  request.setTransferTimeout(kTransferTimeoutMs);
  std::unique_ptr<QNetworkReply, DeleteLater> reply(_network->get(request));

  qint64 written = 0;
  bool writeFailed = false;
  auto drain = [&] {
    const QByteArray chunk = reply->readAll();
    if (chunk.isEmpty()) return;
    writeFailed = writeFailed || file.write(chunk) != chunk.size();
    written += chunk.size();
    const qint64 length = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
    if (length > 0) onProgress(std::clamp(double(written) / double(length), 0.0, 1.0));
  };
  QObject::connect(reply.get(), &QNetworkReply::readyRead, reply.get(), drain);
  co_await qCoro(reply.get()).waitForFinished();
  drain();
  file.close();

  if (reply->error() != QNetworkReply::NoError || writeFailed) {
    QFile::remove(target);
    const QString why = writeFailed ? file.errorString() : reply->errorString();
    throw TdlibCoreException("Failed to download " + url.toStdString() + ": " + why.toStdString(),
                             kSource);
  }
}

}  // namespace lumra::telegram
