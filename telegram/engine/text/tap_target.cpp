/*
 * Turns a text entity and the text it covers into a url to open. Whichever kind built the url, it
 * passes the same scheme check before it is returned, so a new kind added to the chain is covered
 * too.
 */
#include "telegram/engine/text/tap_target.h"

#include "telegram/engine/tdlib/td_fields.h"

namespace lumra::telegram {

bool isAllowedTapTarget(const QUrl& url) {
  static const QStringList allowed{"http", "https", "mailto", "tel", "tg"};
  return url.isValid() && allowed.contains(url.scheme().toLower());
}

bool isTappableType(const nlohmann::json& type) {
  return td::typeIsOneOf(type, {"textEntityTypeUrl", "textEntityTypeTextUrl",
                                "textEntityTypePhoneNumber", "textEntityTypeEmailAddress"});
}

std::optional<QUrl> tapTargetOf(const nlohmann::json& type, const QString& text) {
  const auto kind = td::typeOf(type);
  QUrl url;
  if (kind == "textEntityTypeUrl") {
    // TDLib marks bare addresses ("example.com") too; those are web addresses.
    url = QUrl(text, QUrl::StrictMode);
    if (url.scheme().isEmpty()) url = QUrl("http://" + text, QUrl::StrictMode);
  } else if (kind == "textEntityTypeTextUrl") {
    url = QUrl(QString::fromStdString(type.value("url", "")), QUrl::StrictMode);
  } else if (kind == "textEntityTypePhoneNumber") {
    // "+1 234" gives "tel:+1%20234": the plus stays, the space is encoded.
    url = QUrl::fromEncoded("tel:" + QUrl::toPercentEncoding(text, "+"), QUrl::StrictMode);
  } else if (kind == "textEntityTypeEmailAddress") {
    // A "?" in the text becomes "%3F" and so cannot start mailto header fields.
    url = QUrl::fromEncoded("mailto:" + QUrl::toPercentEncoding(text, "@+"), QUrl::StrictMode);
  } else {
    return std::nullopt;
  }
  if (!isAllowedTapTarget(url)) return std::nullopt;
  return url;
}

}  // namespace lumra::telegram
