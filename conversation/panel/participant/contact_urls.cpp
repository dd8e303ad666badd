/*
 * Builds phone and mail links through one helper that percent-encodes the value before it becomes
 * the path.
 */
#include "conversation/panel/participant/contact_urls.h"

namespace lumra::conversation {

namespace {

QUrl addressUrl(const QString& scheme, const QString& value, const QByteArray& keep) {
  QUrl url;
  url.setScheme(scheme);
  // Characters in keep stay literal: "+1 (2)" is passed on as "+1%20(2)".
  url.setPath(QString::fromLatin1(QUrl::toPercentEncoding(value, keep)), QUrl::TolerantMode);
  return url;
}

}  // namespace

QUrl phoneCallUrl(const QString& number) {
  return addressUrl(QStringLiteral("tel"), number, "+-()");
}

QUrl emailUrl(const QString& address) {
  return addressUrl(QStringLiteral("mailto"), address, "@+-");
}

}  // namespace lumra::conversation
