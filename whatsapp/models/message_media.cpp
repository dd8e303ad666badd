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

QString MessageMediaWithDataModel::getFormattedFilename(const QString& name) const {
  if (filename) {
    // Both separators: the name comes from another person's device.
    const auto lastComponent = filename->section(u'/', -1).section(u'\\', -1);
    if (!lastComponent.isEmpty() && lastComponent != u"." && lastComponent != u"..")
      return lastComponent;
  }
  return name + u'.' + mimeType.section(u'/', -1).section(u';', 0, 0).trimmed();
}

}  // namespace lumra::whatsapp
