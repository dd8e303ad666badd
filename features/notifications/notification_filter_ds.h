#pragma once

#include <QCoroTask>
#include <vector>

#include "core/chat_model/dialog_notification_settings.h"

namespace lumra::features {

// Where the mute settings are stored.
class NotificationFilterDs {
 public:
  virtual ~NotificationFilterDs() = default;

  virtual QCoro::Task<std::vector<core::DialogNotificationSettings>>
  getAllNotificationSettings() = 0;
  // One write transaction, in list order: a later entry of a dialog replaces an earlier one.
  virtual QCoro::Task<> updateNotificationSettingsList(
      std::vector<core::DialogNotificationSettings> list) = 0;
};

}  // namespace lumra::features
