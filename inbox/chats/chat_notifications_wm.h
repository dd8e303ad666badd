#pragma once

#include <QCoroTask>

#include "core/dialogs/unified_dialog_entity.h"
#include "features/notifications/notification_settings_writer.h"

namespace lumra::inbox {

// Muting a chat from its row's menu.
class ChatNotificationsWm {
 public:
  explicit ChatNotificationsWm(features::NotificationSettingsWriter* notificationFilter)
      : _notificationFilter(notificationFilter) {}

  // Flips the mute; the new setting has no end date, so unmuting a chat muted until later
  // unmutes it for good. Does nothing without a notification filter.
  QCoro::Task<> toggleNotificationSettings(const core::UnifiedDialogEntity& dialog) {
    if (!_notificationFilter) co_return;
    auto update = _notificationFilter->updateNotificationSettings(
        core::DialogNotificationSettings{.dialogId = dialog.id(), .muted = !dialog.isMuted()});
    co_await std::move(update);
  }

 private:
  features::NotificationSettingsWriter* _notificationFilter;
};

}  // namespace lumra::inbox
