#pragma once

#include <QCoroTask>
#include <QString>
#include <QUrl>
#include <chrono>
#include <memory>

#include "core/errors.h"

class QNetworkAccessManager;

namespace lumra::telegram {

class CancelToken;

// The address comes from other people's content: one silent or endless server must not hold
// the download for ever.
struct UrlDownloadLimits {
  // Until the answer's status line has come.
  std::chrono::milliseconds connectTimeout{15'000};
  // Without a byte once the answer has begun.
  std::chrono::milliseconds stallTimeout{60'000};
  qint64 maxBytes = 200LL * 1024 * 1024;
};

// The answer's status; with 200 the body is at the destination.
struct HttpStatus {
  int code = 0;
  QString message;
};

// A download that got no complete answer: not http(s), a time-out, the size cap, a stop, or a
// transfer or file failure. The message says which.
class UrlDownloadError : public core::Error {
 public:
  explicit UrlDownloadError(const QString& message) : Error(message.toStdString()) {}
};

// GETs `url` and writes a 200 answer's body to `destination`; another status yields at once,
// writing nothing. A failure leaves no file behind and throws UrlDownloadError. `cancel`
// aborts it. GUI thread.
QCoro::Task<HttpStatus> downloadUrl(QNetworkAccessManager& network, QUrl url, QString destination,
                                    UrlDownloadLimits limits, std::shared_ptr<CancelToken> cancel);

}  // namespace lumra::telegram
