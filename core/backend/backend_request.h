#pragma once

#include <QByteArray>
#include <QList>
#include <QUrl>
#include <string>
#include <utility>

#include "core/errors.h"

namespace lumra::core {

// One backend request as the interceptors see it: the address is already absolute.
struct BackendRequest {
  QByteArray method;
  QUrl url;
  QList<std::pair<QByteArray, QByteArray>> headers;
  QByteArray body;  // JSON, or empty for none

  void setHeader(const QByteArray& name, const QByteArray& value);
  QByteArray header(const QByteArray& name) const;
};

// An answer with any HTTP status; failures without an answer are thrown as BackendError.
struct BackendResponse {
  int status = 0;
  QByteArray body;

  bool isSuccess() const { return status >= 200 && status < 300; }
};

// A request that failed: no answer (status 0: connection, time-out) or an error status.
class BackendError : public Error {
 public:
  BackendError(int status, const std::string& message) : Error(message), _status(status) {}
  int status() const { return _status; }

 private:
  int _status;
};

}  // namespace lumra::core
