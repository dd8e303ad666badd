#pragma once

#include <QCoroTask>

#include "core/chat_model/dialog_notification_settings.h"

namespace lumra::features {

// Where the user's mute changes go (the mute settings repository); what the palette's commands
// need of it.
class NotificationSettingsWriter {
 public:
  virtual ~NotificationSettingsWriter() = default;
  // A change by the user.
  virtual QCoro::Task<> updateNotificationSettings(core::DialogNotificationSettings settings) = 0;
};

}  // namespace lumra::features
