#pragma once

#include <QByteArray>
#include <QCoroAsyncGenerator>
#include <QCoroTask>
#include <QString>
#include <QUrl>
#include <chrono>

#include "core/errors.h"

class QNetworkAccessManager;

namespace lumra::core {

// Why a download failed; the message is the transfer's or the file's own error text.
class DownloadError : public Error {
 public:
  enum class Kind { transfer, httpStatus, file, digest, tooLarge };
  DownloadError(Kind kind, const QString& message, int httpStatus = 0)
      : Error(message.toStdString()), _kind(kind), _httpStatus(httpStatus) {}
  Kind kind() const { return _kind; }
  int httpStatus() const { return _httpStatus; }  // for Kind::httpStatus

 private:
  Kind _kind;
  int _httpStatus;
};

// Lower-case hex SHA-256 of a file, hashed on a pool thread; empty when it cannot be read.
QCoro::Task<QByteArray> sha256OfFile(QString path);

// Fetches `url` into `path`. The bytes go to `path` + ".part", which takes the name only once
// complete and its digest matched `sha256` (hex; an empty one never matches): an unverified or
// partial file never sits at `path`, and a failure or an early stop leaves neither file.
// Yields the share received after each chunk when the size is announced. A transfer that moves
// no byte for `stallTimeout` is given up. Fails with DownloadError. Starts when first iterated.
QCoro::AsyncGenerator<double> downloadFile(
    QNetworkAccessManager& network, QUrl url, QString path, QByteArray sha256,
    std::chrono::milliseconds stallTimeout = std::chrono::seconds(10));

// Fetches `url` into `path` the same way, without a digest to match; a body of more than
// `maxBytes` fails with Kind::tooLarge and leaves no file.
QCoro::Task<> fetchFile(QNetworkAccessManager& network, QUrl url, QString path, qint64 maxBytes,
                        std::chrono::milliseconds stallTimeout = std::chrono::seconds(10));

}  // namespace lumra::core
