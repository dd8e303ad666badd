#include "whatsapp/models/message_media.h"

#include "whatsapp/models/record_reader.h"

namespace lumra::whatsapp {

MessageMediaWithDataModel MessageMediaWithDataModel::fromMap(const nlohmann::json& map) {
  const FieldReader reader(map, "MessageMediaWithDataModel");
  return MessageMediaWithDataModel{.mimeType = reader.required<QString>("mimetype"),
                                   .data = reader.required<QString>("data"),
                                   .filename = reader.optional<QString>("filename"),
                                   .filesize = reader.optional<qint64>("filesize")};
}

namespace {

// Both separators: the name comes from another person's device.
QString lastComponent(const QString& name) {
  return name.section(u'/', -1).section(u'\\', -1);
}

bool isUsable(const QString& component) {
  return !component.isEmpty() && component != u"." && component != u"..";
}

}  // namespace

QString MessageMediaWithDataModel::getFormattedFilename(const QString& name) const {
  if (filename && isUsable(lastComponent(*filename))) return lastComponent(*filename);
  const auto formatted =
      lastComponent(name + u'.' + mimeType.section(u'/', -1).section(u';', 0, 0).trimmed());
  if (!isUsable(formatted))
    throw core::FormatError("The media has no usable file name: " + formatted.toStdString());
  return formatted;
}

}  // namespace lumra::whatsapp
