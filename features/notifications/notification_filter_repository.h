#pragma once

#include <QCoroTask>

#include "core/chat_model/dialog_notification_settings.h"

namespace lumra::features {

// The app's per-dialog mute settings, as the user changes them.
class NotificationFilterRepository {
 public:
  virtual ~NotificationFilterRepository() = default;
  // A change by the user.
  virtual QCoro::Task<> updateNotificationSettings(core::DialogNotificationSettings settings) = 0;
};

}  // namespace lumra::features
