#pragma once

#include <QString>

#include "core/ids/unified_object_id.h"

namespace lumra::imessage {

// An iMessage chat, message or participant as an id of the app: its native value is the chat
// guid, the message guid or the handle's address.
class IMessageObjectId : public core::ObjectId<IMessageObjectId, QString> {
 public:
  static constexpr const char* kIdentifier = "imessage";
  static constexpr core::MessengerId kMessengerId = core::MessengerId::imessage;
  static QString nativeToString(const QString& text) { return text; }
  static QString nativeFromString(const QString& text) { return text; }

  using ObjectId::ObjectId;
};

}  // namespace lumra::imessage
