#pragma once

#include <QString>

#include "core/ids/unified_object_id.h"
#include "whatsapp/models/message_id.h"

namespace lumra::whatsapp {

// A WhatsApp message as an id of the app; its native text is the key's compact JSON.
class WhatsappMessageId : public core::ObjectId<WhatsappMessageId, MessageId> {
 public:
  static constexpr const char* kIdentifier = "wamessage";
  static constexpr core::MessengerId kMessengerId = core::MessengerId::whatsapp;
  static QString nativeToString(const MessageId& key) { return key.toJson(); }
  static MessageId nativeFromString(const QString& text) { return MessageId::fromJson(text); }

  using ObjectId::ObjectId;
};

inline WhatsappMessageId toObjectId(const MessageId& key) {
  return WhatsappMessageId(key);
}

}  // namespace lumra::whatsapp
