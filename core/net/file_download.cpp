#include "core/net/file_download.h"

#include <QCoroFuture>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QtConcurrent>
#include <memory>

#include "core/net/owned_reply.h"
#include "core/net/reply_activity.h"

namespace lumra::core {
namespace {

QByteArray hashFile(const QString& path) {
  QFile file(path);
  QCryptographicHash hash(QCryptographicHash::Sha256);
  if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file)) return {};
  return hash.result().toHex();
}

// The side file goes unless it took its final name.
struct SideFile {
  QString path;
  bool kept = false;
  ~SideFile() {
    if (!kept) QFile::remove(path);
  }
};

}  // namespace

QCoro::Task<QByteArray> sha256OfFile(QString path) {
  // (Each co_await stands alone in its statement: g++ 12 mishandles temporaries in larger ones.)
  auto hashing = QtConcurrent::run(&hashFile, path);
  const QByteArray digest = co_await hashing;
  co_return digest;
}

QCoro::AsyncGenerator<double> downloadFile(QNetworkAccessManager& network, QUrl url, QString path,
                                           QByteArray sha256,
                                           std::chrono::milliseconds stallTimeout) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  SideFile partial{path + ".part"};
  QNetworkRequest request(url);
  request.setTransferTimeout(static_cast<int>(stallTimeout.count()));
  OwnedReply reply(network.get(request));
  ReplyActivity activity(reply.get());

  if (!reply->isFinished() && reply->bytesAvailable() == 0) co_await activity.next();
  const auto status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  if (!status.isValid()) throw DownloadError(DownloadError::Kind::transfer, reply->errorString());
  if (status.toInt() != 200) {
    throw DownloadError(DownloadError::Kind::httpStatus,
                        QStringLiteral("HTTP status %1").arg(status.toInt()), status.toInt());
  }

  QFile file(partial.path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    throw DownloadError(DownloadError::Kind::file, file.errorString());
  }
  const qint64 total = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
  qint64 received = 0;
  // Yielded values stay named: g++ 12 may end a temporary before the listener has read it.
  double share = 0;
  while (true) {
    const auto chunk = reply->readAll();
    if (!chunk.isEmpty()) {
      if (file.write(chunk) != chunk.size()) {
        throw DownloadError(DownloadError::Kind::file, file.errorString());
      }
      received += chunk.size();
      if (total >= 1) {
        share = static_cast<double>(received) / static_cast<double>(total);
        co_yield share;
      }
    }
    // Whatever arrived while the share was with the listener is read before waiting again.
    if (reply->bytesAvailable() > 0) continue;
    if (reply->isFinished()) break;
    co_await activity.next();
  }
  if (reply->error() != QNetworkReply::NoError) {
    throw DownloadError(DownloadError::Kind::transfer, reply->errorString());
  }
  if (!file.flush()) throw DownloadError(DownloadError::Kind::file, file.errorString());
  file.close();

  const QByteArray digest = co_await sha256OfFile(partial.path);
  if (digest.isEmpty() || digest != sha256.toLower()) {
    throw DownloadError(DownloadError::Kind::digest,
                        QStringLiteral("Digest mismatch for %1").arg(url.toString()));
  }
  QFile::remove(path);
  if (!QFile::rename(partial.path, path)) {
    throw DownloadError(
        DownloadError::Kind::file,
        QStringLiteral("Cannot move %1 into place").arg(QFileInfo(path).fileName()));
  }
  partial.kept = true;
}

}  // namespace lumra::core
