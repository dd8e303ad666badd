/*
 * Splits addresses in two: plain http ones on a loopback host are fetched in-process with a GET
 * whose page is not read, and the rest pass to the wrapped opener. openUrl returns before the
 * fetch ends, so a failure shows only in the log.
 */
#include "platform/url_opener/local_browser_url_opener.h"

#include <QHostAddress>
#include <QLoggingCategory>
#include <QNetworkReply>

namespace lumra::platform {

namespace {

Q_LOGGING_CATEGORY(lcUrlOpener, "lumra.platform.url_opener")

bool isOnThisMachine(const QUrl& url) {
  if (url.scheme() != QLatin1String("http")) return false;
  if (url.host() == QLatin1String("localhost")) return true;
  // QHostAddress parses literals without a name lookup, so any other host name gives a null
  // address, which is not loopback.
  return QHostAddress(url.host()).isLoopback();
}

}  // namespace

LocalBrowserUrlOpener::LocalBrowserUrlOpener(std::unique_ptr<UrlOpener> elsewhere)
    : _elsewhere(std::move(elsewhere)) {}

void LocalBrowserUrlOpener::openUrl(const QUrl& url) {
  qCInfo(lcUrlOpener).noquote() << "Opening" << url.toEncoded();
  if (!isOnThisMachine(url)) {
    _elsewhere->openUrl(url);
    return;
  }
  QNetworkReply* reply = _network.get(QNetworkRequest(url));
  // The address reached after the redirects carries the sign-in code; only the opened one is logged.
  QObject::connect(reply, &QNetworkReply::finished, reply, [reply, url] {
    if (reply->error() != QNetworkReply::NoError)
      qCWarning(lcUrlOpener).noquote()
          << "Opening" << url.toEncoded() << "failed:" << reply->errorString();
    // The reply must be freed here, but not with a plain delete while its own signal is running.
    reply->deleteLater();
  });
}

bool LocalBrowserUrlOpener::canOpen(const QUrl& url) const {
  return isOnThisMachine(url) || _elsewhere->canOpen(url);
}

}  // namespace lumra::platform
