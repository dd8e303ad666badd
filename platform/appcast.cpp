/*
 * Walks the XML once, filling an item from its start tag to its end tag; titles, versions and
 * enclosures outside an item are ignored.
 */
#include "platform/appcast.h"

#include <QXmlStreamReader>
#include <stdexcept>

namespace lumra::platform {

namespace {

void readEnclosure(const QXmlStreamAttributes& attributes, AppcastItem& item) {
  item.fileUrl = QUrl(attributes.value(QStringLiteral("url")).toString());
  item.contentLength = attributes.value(QStringLiteral("length")).toLongLong();
  for (const auto& attribute : attributes) {
    const auto name = attribute.name();
    // name() is the local name, so a namespace prefix does not matter. A version attribute wins in
    // either order: with shortVersionString 1.2 first and version 120 after it, 1.2 is stored and
    // then replaced by 120.
    if (name == QStringLiteral("version") ||
        (name == QStringLiteral("shortVersionString") && item.version.isEmpty())) {
      item.version = attribute.value().toString();
    }
  }
}

}  // namespace

Appcast parseAppcast(const QByteArray& xml) {
  Appcast appcast;
  QXmlStreamReader reader(xml);
  std::optional<AppcastItem> item;
  while (!reader.atEnd()) {
    reader.readNext();
    const auto name = reader.name();
    if (reader.isStartElement()) {
      if (name == QStringLiteral("item")) {
        item.emplace();
      } else if (item && name == QStringLiteral("title")) {
        item->title = reader.readElementText();
      } else if (item && name == QStringLiteral("enclosure")) {
        readEnclosure(reader.attributes(), *item);
      } else if (item && name == QStringLiteral("version")) {
        item->version = reader.readElementText();
      }
    } else if (reader.isEndElement() && name == QStringLiteral("item") && item) {
      appcast.items.push_back(std::move(*item));
      item.reset();
    }
  }
  // atEnd() is also true after an error, so broken XML ends the loop too and is told apart from a
  // finished document here.
  if (reader.hasError()) {
    throw std::runtime_error("Malformed appcast: " + reader.errorString().toStdString());
  }
  return appcast;
}

}  // namespace lumra::platform
