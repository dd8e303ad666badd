#pragma once

#include <QDebug>
#include <QString>
#include <nlohmann/json.hpp>

namespace lumra::whatsapp {

// The key of one message. `serialized` is WhatsApp's own text form: fromMe, the chat id and the
// message id joined by "_".
struct MessageId {
  QString id;
  bool fromMe = false;
  // The serialized id of the chat.
  QString remote;
  QString serialized;

  static MessageId fromMap(const nlohmann::json& map);

  // Compact JSON with the members id, fromMe, remote, _serialized in that order: the native
  // value of the "wamessage" id kind.
  QString toJson() const;
  // The reverse, members in any order; DecodeError for anything else.
  static MessageId fromJson(const QString& text);

  bool operator==(const MessageId&) const = default;
};

size_t qHash(const MessageId& key, size_t seed = 0) noexcept;
QDebug operator<<(QDebug debug, const MessageId& key);

// Before a MessageId field: the serialized text becomes a key object; a key object passes.
// FormatError for a text of fewer than three parts or not starting with "true" or "false".
nlohmann::json messageIdHook(const nlohmann::json& raw);

}  // namespace lumra::whatsapp
