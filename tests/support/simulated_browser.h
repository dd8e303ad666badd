#pragma once

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrl>

namespace lumra::testing {

// Plays the system browser: loads the address it is given and follows the redirects.
class SimulatedBrowser {
 public:
  void open(const QUrl& url) {
    QNetworkReply* reply = _network.get(QNetworkRequest(url));
    QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
  }

 private:
  QNetworkAccessManager _network;
};

}  // namespace lumra::testing
