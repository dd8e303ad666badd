#pragma once

#include <QString>

#include "core/ids/unified_object_id.h"
#include "whatsapp/models/wid_model.h"

namespace lumra::whatsapp {

// A WhatsApp chat, group or user as an id of the app; its text is the serialized id, so two are
// equal exactly when their serialized texts are.
class WhatsappWid : public core::ObjectId<WhatsappWid, WidModel> {
 public:
  static constexpr const char* kIdentifier = "wawid";
  static constexpr core::MessengerId kMessengerId = core::MessengerId::whatsapp;
  static QString nativeToString(const WidModel& wid) { return wid.serialized; }
  static WidModel nativeFromString(const QString& text) { return WidModel::fromSerialized(text); }

  using ObjectId::ObjectId;
};

inline WhatsappWid toObjectId(const WidModel& wid) {
  return WhatsappWid(wid);
}

}  // namespace lumra::whatsapp
