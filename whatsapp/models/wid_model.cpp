/*
 * Builds, hashes and prints WhatsApp ids. Input from the page first passes widHook, which brings
 * text and both object forms into the one map shape that WidModel::fromMap reads. Equality
 * compares all three fields, so two ids with the same serialized text still differ if one lacks
 * its server.
 */
#include "whatsapp/models/wid_model.h"

#include <QHashFunctions>

#include "whatsapp/models/record_reader.h"

namespace lumra::whatsapp {

WidModel WidModel::fromSerialized(const QString& text) {
  const auto at = text.indexOf(u'@');
  if (at < 0) throw core::FormatError("A WhatsApp id needs \"@\": \"" + text.toStdString() + "\"");
  // The full text is kept even when a second "@" cuts the server short: "12@a@b" gives user "12",
  // server "a" and serialized "12@a@b".
  return WidModel{.server = text.section(u'@', 1, 1), .user = text.left(at), .serialized = text};
}

WidModel WidModel::fromMap(const nlohmann::json& map) {
  const FieldReader reader(map, "WidModel");
  return WidModel{.server = reader.optional<QString>("server"),
                  .user = reader.optional<QString>("user"),
                  .serialized = reader.required<QString>("serialized")};
}

size_t qHash(const WidModel& wid, size_t seed) noexcept {
  // The presence flags let an absent part and an empty one, which equality tells apart, hash
  // differently.
  return qHashMulti(seed, wid.server.value_or(QString()), wid.server.has_value(),
                    wid.user.value_or(QString()), wid.user.has_value(), wid.serialized);
}

QDebug operator<<(QDebug debug, const WidModel& wid) {
  const QDebugStateSaver saver(debug);
  debug.nospace() << "WidModel(" << wid.serialized << ')';
  return debug;
}

nlohmann::json widHook(const nlohmann::json& raw) {
  if (raw.is_string()) {
    const auto wid = WidModel::fromSerialized(raw.get<QString>());
    return {{"server", core::textOrNull(wid.server)},
            {"user", core::textOrNull(wid.user)},
            {"serialized", wid.serialized}};
  }
  if (raw.is_object()) {
    // "_serialized" wins when both keys exist. With neither, the value is null and fromMap then
    // fails with "WidModel.serialized: missing", whereas the null returned below for other input
    // means no id at all.
    const auto serialized = raw.contains("_serialized") ? raw["_serialized"]
                                                        : raw.value("serialized", nlohmann::json());
    return {{"server", raw.value("server", nlohmann::json())},
            {"user", raw.value("user", nlohmann::json())},
            {"serialized", serialized}};
  }
  return nullptr;
}

}  // namespace lumra::whatsapp
