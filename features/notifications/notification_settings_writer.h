#pragma once

#include <QCoroTask>
#include <optional>

#include "core/chat_model/dialog_notification_settings.h"
#include "core/ids/unified_object_id.h"

namespace lumra::features {

// What the inbox and the palette's commands need of the mute settings repository.
class NotificationSettingsWriter {
 public:
  virtual ~NotificationSettingsWriter() = default;
  // A change by the user.
  virtual QCoro::Task<> updateNotificationSettings(core::DialogNotificationSettings settings) = 0;
  // The dialog the inbox shows, written whenever it changes; none when none.
  virtual void setFocusedDialogId(std::optional<core::UnifiedObjectId> dialogId) = 0;
};

}  // namespace lumra::features
