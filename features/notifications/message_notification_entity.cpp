/*
 * Converts a notification's ids to JSON and back, so that the payload can identify the message
 * when the user responds; both directions must use the same keys.
 */
#include "features/notifications/message_notification_entity.h"

#include "core/json_support.h"

namespace lumra::features {

nlohmann::json MessageNotificationEntity::toJson() const {
  return {{"id", id}, {"messageId", messageId.value()}, {"dialogId", dialogId.value()}};
}

MessageNotificationEntity MessageNotificationEntity::fromJson(const nlohmann::json& json) {
  const auto& id = core::requiredField(json, "id");
  // Without this check the JSON library would convert other numbers silently, turning 7.5 into 7.
  if (!id.is_number_integer()) throw core::TypeError("Expected an integer id");
  return {id.get<qint64>(),
          core::UnifiedObjectId::fromValue(core::requiredField(json, "messageId").get<QString>()),
          core::UnifiedObjectId::fromValue(core::requiredField(json, "dialogId").get<QString>())};
}

}  // namespace lumra::features
