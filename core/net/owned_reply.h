#pragma once

#include <QNetworkReply>
#include <memory>

namespace lumra::core {

// A reply given up early stops its transfer; it is deleted from the event loop, since the owner
// may let it go from inside one of the reply's own signals.
struct AbortLater {
  void operator()(QNetworkReply* reply) const {
    reply->abort();
    reply->deleteLater();
  }
};

using OwnedReply = std::unique_ptr<QNetworkReply, AbortLater>;

}  // namespace lumra::core
