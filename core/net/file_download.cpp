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
#include <optional>

#include "core/errors.h"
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

namespace {

// The reply's next news; a reply gone with its network manager ends the transfer.
QCoro::Task<> nextNews(ReplyActivity& activity) {
  try {
    auto next = activity.next();
    co_await std::move(next);
  } catch (const StateError& gone) {
    throw DownloadError(DownloadError::Kind::transfer, QString::fromUtf8(gone.what()));
  }
}

// Fetches into a side file that takes `path` only once complete and, when a digest is given,
// once it matched; more than `maxBytes` (when positive) fails the transfer.
QCoro::AsyncGenerator<double> transfer(QNetworkAccessManager& network, QUrl url, QString path,
                                       std::optional<QByteArray> sha256, qint64 maxBytes,
                                       std::chrono::milliseconds stallTimeout) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  SideFile partial{path + ".part"};
  QNetworkRequest request(url);
  request.setTransferTimeout(static_cast<int>(stallTimeout.count()));
  OwnedReply reply(network.get(request));
  ReplyActivity activity(reply.get());
  const auto tooLarge = [&] {
    return DownloadError(
        DownloadError::Kind::tooLarge,
        QStringLiteral("%1 is larger than %2 bytes").arg(url.toString()).arg(maxBytes));
  };

  if (!reply->isFinished() && reply->bytesAvailable() == 0) {
    auto news = nextNews(activity);
    co_await std::move(news);
  }
  const auto status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  if (!status.isValid()) throw DownloadError(DownloadError::Kind::transfer, reply->errorString());
  if (status.toInt() != 200) {
    throw DownloadError(DownloadError::Kind::httpStatus,
                        QStringLiteral("HTTP status %1").arg(status.toInt()), status.toInt());
  }

  const qint64 total = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
  if (maxBytes > 0 && total > maxBytes) throw tooLarge();
  QFile file(partial.path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    throw DownloadError(DownloadError::Kind::file, file.errorString());
  }
  qint64 received = 0;
  // Yielded values stay named: g++ 12 may end a temporary before the listener has read it.
  double share = 0;
  while (true) {
    const auto chunk = reply->readAll();
    if (!chunk.isEmpty()) {
      received += chunk.size();
      if (maxBytes > 0 && received > maxBytes) throw tooLarge();
      if (file.write(chunk) != chunk.size()) {
        throw DownloadError(DownloadError::Kind::file, file.errorString());
      }
      if (total >= 1) {
        share = static_cast<double>(received) / static_cast<double>(total);
        co_yield share;
      }
    }
    // Whatever arrived while the share was with the listener is read before waiting again.
    if (reply->bytesAvailable() > 0) continue;
    if (reply->isFinished()) break;
    auto news = nextNews(activity);
    co_await std::move(news);
  }
  if (reply->error() != QNetworkReply::NoError) {
    throw DownloadError(DownloadError::Kind::transfer, reply->errorString());
  }
  if (!file.flush()) throw DownloadError(DownloadError::Kind::file, file.errorString());
  file.close();

  if (sha256) {
    const QByteArray digest = co_await sha256OfFile(partial.path);
    if (digest.isEmpty() || digest != sha256->toLower()) {
      throw DownloadError(DownloadError::Kind::digest,
                          QStringLiteral("Digest mismatch for %1").arg(url.toString()));
    }
  }
  QFile::remove(path);
  if (!QFile::rename(partial.path, path)) {
    throw DownloadError(
        DownloadError::Kind::file,
        QStringLiteral("Cannot move %1 into place").arg(QFileInfo(path).fileName()));
  }
  partial.kept = true;
}

}  // namespace

QCoro::AsyncGenerator<double> downloadFile(QNetworkAccessManager& network, QUrl url, QString path,
                                           QByteArray sha256,
                                           std::chrono::milliseconds stallTimeout) {
  return transfer(network, std::move(url), std::move(path), std::move(sha256), 0, stallTimeout);
}

QCoro::Task<> fetchFile(QNetworkAccessManager& network, QUrl url, QString path, qint64 maxBytes,
                        std::chrono::milliseconds stallTimeout) {
  auto shares =
      transfer(network, std::move(url), std::move(path), std::nullopt, maxBytes, stallTimeout);
  auto it = co_await shares.begin();
  while (it != shares.end()) co_await ++it;
}

}  // namespace lumra::core
