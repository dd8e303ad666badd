#pragma once

#include <QDebug>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

namespace lumra::whatsapp {

// A WhatsApp id of a user, group or chat; its text form is user "@" server.
struct WidModel {
  std::optional<QString> server;
  std::optional<QString> user;
  QString serialized;

  // From the text form: the user before the first "@", the server up to a second "@".
  // FormatError without "@".
  static WidModel fromSerialized(const QString& text);
  // From {"server", "user", "serialized"}.
  static WidModel fromMap(const nlohmann::json& map);

  bool operator==(const WidModel&) const = default;
};

size_t qHash(const WidModel& wid, size_t seed = 0) noexcept;
QDebug operator<<(QDebug debug, const WidModel& wid);

// Before a WidModel field: the page gives ids as text or as objects with "_serialized"; the
// module's own scripts as objects with "serialized". Anything else becomes null.
nlohmann::json widHook(const nlohmann::json& raw);

}  // namespace lumra::whatsapp
