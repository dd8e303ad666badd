/*
 * Converts message keys between three forms: the page's JSON object, compact JSON text and
 * WhatsApp's joined text. messageIdHook() turns the joined text into the object that fromMap()
 * reads, and fromJson() ends in fromMap() too.
 */
#include "whatsapp/models/message_id.h"

#include <QHashFunctions>

#include "whatsapp/models/record_reader.h"

namespace lumra::whatsapp {

MessageId MessageId::fromMap(const nlohmann::json& map) {
  const FieldReader reader(map, "MessageId");
  return MessageId{.id = reader.required<QString>("id"),
                   .fromMe = reader.required<bool>("fromMe"),
                   .remote = reader.required<QString>("remote"),
                   .serialized = reader.required<QString>("_serialized")};
}

QString MessageId::toJson() const {
  // ordered_json keeps the insertion order; plain json would sort the keys and put "_serialized"
  // first.
  const nlohmann::ordered_json json{{"id", id.toStdString()},
                                    {"fromMe", fromMe},
                                    {"remote", remote.toStdString()},
                                    {"_serialized", serialized.toStdString()}};
  return QString::fromStdString(json.dump());
}

MessageId MessageId::fromJson(const QString& text) {
  // The last argument turns off parse exceptions, so bad text gives a discarded value that becomes
  // a DecodeError.
  const auto json = nlohmann::json::parse(text.toStdString(), nullptr, false);
  if (json.is_discarded()) throw DecodeError("MessageId: not JSON");
  return fromMap(json);
}

// Covers the same four fields as operator==, so equal keys hash equally.
size_t qHash(const MessageId& key, size_t seed) noexcept {
  return qHashMulti(seed, key.id, key.fromMe, key.remote, key.serialized);
}

QDebug operator<<(QDebug debug, const MessageId& key) {
  const QDebugStateSaver saver(debug);
  debug.nospace() << "MessageId(" << key.serialized << ')';
  return debug;
}

nlohmann::json messageIdHook(const nlohmann::json& raw) {
  if (!raw.is_string()) return raw;
  const auto text = raw.get<QString>();
  const auto parts = text.split(u'_');
  // The count is checked so that parts[2] exists below.
  if (parts.size() < 3 || (parts[0] != u"true" && parts[0] != u"false"))
    throw core::FormatError("Not a serialized message key: \"" + text.toStdString() + "\"");
  return {{"fromMe", parts[0] == u"true"},
          {"remote", parts[1]},
          {"id", parts[2]},
          {"_serialized", text}};
}

}  // namespace lumra::whatsapp
