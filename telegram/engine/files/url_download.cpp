/*
 * Downloads one http(s) address into a local file as a coroutine, bounded by two time limits, a
 * size cap and a cancel token. The loop in downloadUrl waits for reply activity, drains what has
 * arrived into a PartialFile and ends once the reply is finished and empty. The watchdog timer and
 * the token never throw themselves: they note a reason and queue an abort, and the loop throws
 * when it wakes. Destructors remove the cancel hook and an incomplete file on the way out.
 */
#include "telegram/engine/files/url_download.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <memory>

#include "core/net/owned_reply.h"
#include "core/net/reply_activity.h"
#include "telegram/engine/files/cancel_token.h"

namespace lumra::telegram {
namespace {

// The destination goes again unless the download completed.
struct PartialFile {
  QFile file;
  bool complete = false;
  // Opened at the first byte, or at the end when the body is empty.
  void open() {
    if (!file.isOpen() && !file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
      throw UrlDownloadError(file.errorString());
    }
  }
  // A file that was never opened stays untouched, so a non-200 answer doesn't delete what already
  // stood at the destination.
  ~PartialFile() {
    if (file.isOpen() && !complete) file.remove();
  }
};

QString seconds(std::chrono::milliseconds time) {
  return QString::number(double(time.count()) / 1000.0);
}

}  // namespace

QCoro::Task<HttpStatus> downloadUrl(QNetworkAccessManager& network, QUrl url, QString destination,
                                    UrlDownloadLimits limits, std::shared_ptr<CancelToken> cancel) {
  const QString scheme = url.scheme().toLower();
  if (scheme != "http" && scheme != "https") {
    throw UrlDownloadError("Only http and https addresses can be downloaded");
  }
  if (cancel->cancelled()) throw UrlDownloadError("Download stopped");
  core::OwnedReply reply(network.get(QNetworkRequest(url)));
  core::ReplyActivity activity(reply.get());

  // Why the reply was aborted, when this side did it. The abort itself waits for the event
  // loop: from inside a timer or a stop it would resume this download on their stack.
  QString abortReason;
  // The first reason wins: a time-out that follows a stop still reports "Download stopped".
  auto abortWith = [&abortReason, target = reply.get()](const QString& reason) {
    if (!abortReason.isEmpty()) return;
    abortReason = reason;
    QMetaObject::invokeMethod(target, &QNetworkReply::abort, Qt::QueuedConnection);
  };
  bool answered = false;
  QTimer watchdog;
  watchdog.setSingleShot(true);
  QObject::connect(&watchdog, &QTimer::timeout, [&] {
    abortWith(answered ? "No data for " + seconds(limits.stallTimeout) + " s"
                       : "No answer within " + seconds(limits.connectTimeout) + " s");
  });
  watchdog.start(limits.connectTimeout);
  // The headers are the answer, even when the body is slow to follow.
  QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, &watchdog, [&] {
    answered = true;
    watchdog.start(limits.stallTimeout);
  });
  cancel->onCancel([&abortWith] { abortWith("Download stopped"); });
  // The hook refers to locals of this coroutine while the token is shared and may outlive it; a
  // later cancel would otherwise call into a dead frame.
  struct Unhook {
    CancelToken& token;
    ~Unhook() { token.onCancel({}); }
  } unhook{*cancel};

  const QString tooLarge = QStringLiteral("Larger than %1 bytes").arg(limits.maxBytes);
  PartialFile partial;
  partial.file.setFileName(destination);
  qint64 received = 0;
  for (;;) {
    if (!reply->isFinished() && reply->bytesAvailable() == 0) co_await activity.next();
    // Checked before the reply's own error, which after an abort would only say that the operation
    // was cancelled.
    if (!abortReason.isEmpty()) throw UrlDownloadError(abortReason);
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid()) {
      answered = true;
      watchdog.start(limits.stallTimeout);
      if (status.toInt() != 200) {
        co_return HttpStatus{
            status.toInt(),
            reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString()};
      }
      // Without a length header this reads 0 and passes; the running count below then enforces the
      // cap.
      if (reply->header(QNetworkRequest::ContentLengthHeader).toLongLong() > limits.maxBytes) {
        throw UrlDownloadError(tooLarge);
      }
      partial.open();
      const QByteArray chunk = reply->readAll();
      received += chunk.size();
      // Tested before writing: with a cap of 100, 90 bytes on disk and a chunk of 20, the count is
      // 110 and the chunk is never written.
      if (received > limits.maxBytes) throw UrlDownloadError(tooLarge);
      if (partial.file.write(chunk) != chunk.size()) {
        throw UrlDownloadError(partial.file.errorString());
      }
    }
    if (reply->isFinished() && reply->bytesAvailable() == 0) break;
  }
  if (reply->error() != QNetworkReply::NoError) throw UrlDownloadError(reply->errorString());
  partial.open();
  // Writes are buffered, so a full disk may show only here; marking the file complete earlier
  // would keep a truncated one.
  if (!partial.file.flush()) throw UrlDownloadError(partial.file.errorString());
  partial.complete = true;
  co_return HttpStatus{200,
                       reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString()};
}

}  // namespace lumra::telegram
