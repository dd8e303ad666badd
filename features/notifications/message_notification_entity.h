#pragma once

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

#include "core/ids/unified_object_id.h"

namespace lumra::features {

// One shown notification: its row in "notifications", whose id is also the notification's
// identifier at the platform.
struct MessageNotificationEntity {
  qint64 id = 0;
  core::UnifiedObjectId messageId;
  core::UnifiedObjectId dialogId;

  // The payload attached to the notification: exactly "id", "messageId" and "dialogId".
  nlohmann::json toJson() const;
  // FormatError or TypeError for a payload that is not one.
  static MessageNotificationEntity fromJson(const nlohmann::json& json);

  bool operator==(const MessageNotificationEntity&) const = default;
};

// The text typed into a notification's reply field.
struct NotificationActionReply {
  QString text;
};

// A tap on a notification, or a reply typed into it.
struct SelectedNotificationData {
  // None when the notification carried no readable payload.
  std::optional<MessageNotificationEntity> entity;
  std::optional<NotificationActionReply> action;
};

}  // namespace lumra::features
