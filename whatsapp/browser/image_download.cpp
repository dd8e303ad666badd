/*
 * Streams the body of one HTTP GET into a file from inside a coroutine. Once the reply shows its
 * first activity, the status code is checked; then the loop alternates between writing what is
 * buffered and sleeping until ReplyActivity reports more data or the end. A failure found on the
 * way is yielded as an error status, after which the generator ends.
 */
#include "whatsapp/browser/image_download.h"

#include <QCoroSignal>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <chrono>
#include <memory>

#include "whatsapp/browser/reply_activity.h"

namespace lumra::whatsapp {
namespace {

using namespace std::chrono_literals;

// A transfer that moves no byte for this long is given up.
constexpr std::chrono::milliseconds kStallTimeout = 30s;

// Also runs when the consumer drops the generator midway. The reply is freed from the event loop,
// as the coroutine may be running inside one of its signals.
struct AbortLater {
  void operator()(QNetworkReply* reply) const {
    reply->abort();
    reply->deleteLater();
  }
};

}  // namespace

QCoro::AsyncGenerator<ChromeDownloadStatus> downloadToFile(QNetworkAccessManager& network, QUrl url,
                                                           QString path) {
  QNetworkRequest request(url);
  request.setTransferTimeout(static_cast<int>(kStallTimeout.count()));
  std::unique_ptr<QNetworkReply, AbortLater> reply(network.get(request));
  // Yielded values stay named: g++ 12 may end a temporary before the listener has read it.
  ChromeDownloadStatus next;
  // Declared after `reply`, so it is destroyed first and no longer listens when the deleter's
  // abort emits finished.
  ReplyActivity activity(reply.get());

  if (!reply->isFinished() && reply->bytesAvailable() == 0) co_await activity.next();
  const auto status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  if (!status.isValid()) {
    next = ChromeDownloadStatusError{reply->errorString()};
    co_yield next;
    co_return;
  }
  if (status.toInt() != 200) {
    next = ChromeDownloadStatusError{"Failed to download Chromium: " + status.toString()};
    co_yield next;
    co_return;
  }

  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    next = ChromeDownloadStatusError{file.errorString()};
    co_yield next;
    co_return;
  }
  // Without the header this is 0 and no shares are yielded; 25 of 100 bytes give 0.25.
  const qint64 total = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
  qint64 received = 0;
  while (true) {
    const auto chunk = reply->readAll();
    if (!chunk.isEmpty()) {
      if (file.write(chunk) != chunk.size()) {
        next = ChromeDownloadStatusError{file.errorString()};
        co_yield next;
        co_return;
      }
      received += chunk.size();
      if (total >= 1) {
        next = ChromeDownloadStatusDownloading{static_cast<double>(received) / total};
        co_yield next;
      }
    }
    // Whatever arrived while the status was with the listener is read before waiting again.
    if (reply->bytesAvailable() > 0) continue;
    // The end counts only with an empty buffer, so bytes that came together with it are still
    // written.
    if (reply->isFinished()) break;
    co_await activity.next();
  }
  if (reply->error() != QNetworkReply::NoError) {
    next = ChromeDownloadStatusError{reply->errorString()};
    co_yield next;
    co_return;
  }
  // QFile buffers writes, so a full disk may show only here, before completion is announced.
  if (!file.flush()) {
    next = ChromeDownloadStatusError{file.errorString()};
    co_yield next;
    co_return;
  }
  file.close();
  next = ChromeDownloadStatusDownloading{1.0};
  co_yield next;
}

}  // namespace lumra::whatsapp
