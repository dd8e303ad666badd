#pragma once

#include <QNetworkReply>
#include <QPointer>

namespace lumra::core {

// A reply given up early stops its transfer; it is deleted from the event loop, since the owner
// may let it go from inside one of the reply's own signals. A reply deleted with its network
// manager is simply gone: `get()` is then null.
class OwnedReply {
 public:
  explicit OwnedReply(QNetworkReply* reply) : _reply(reply) {}
  ~OwnedReply() {
    if (!_reply) return;
    _reply->abort();
    _reply->deleteLater();
  }
  OwnedReply(const OwnedReply&) = delete;
  OwnedReply& operator=(const OwnedReply&) = delete;

  QNetworkReply* get() const { return _reply.data(); }
  QNetworkReply* operator->() const { return _reply.data(); }

 private:
  QPointer<QNetworkReply> _reply;
};

}  // namespace lumra::core
