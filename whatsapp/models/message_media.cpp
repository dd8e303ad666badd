/*
 * Reads downloaded media from the page's JSON, leaving the data as base64 text, and derives a file
 * name for storing it.
 */
#include "whatsapp/models/message_media.h"

#include "whatsapp/models/record_reader.h"
#include "whatsapp/models/safe_file_name.h"

namespace lumra::whatsapp {

MessageMediaWithDataModel MessageMediaWithDataModel::fromMap(const nlohmann::json& map) {
  const FieldReader reader(map, "MessageMediaWithDataModel");
  return MessageMediaWithDataModel{.mimeType = reader.required<QString>("mimetype"),
                                   .data = reader.required<QString>("data"),
                                   .filename = reader.optional<QString>("filename"),
                                   .filesize = reader.optional<qint64>("filesize")};
}

QString MessageMediaWithDataModel::getFormattedFilename(const QString& name) const {
  // A page name that safeFileName() rejects is not an error; the generated name is tried next.
  if (filename) {
    if (const auto own = safeFileName(*filename)) return *own;
  }
  // "photo" with "image/jpeg" gives "photo.jpeg"; a type without a slash is used whole. The result
  // is checked as well, since both `name` and the type can contain path characters.
  const auto formatted = name + u'.' + mimeType.section(u'/', -1).section(u';', 0, 0).trimmed();
  const auto safe = safeFileName(formatted);
  if (!safe)
    throw core::FormatError("The media has no usable file name: " + formatted.toStdString());
  return *safe;
}

}  // namespace lumra::whatsapp
