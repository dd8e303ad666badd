#pragma once

#include <QCoroTask>
#include <optional>

#include "core/chat_model/dialog_notification_settings.h"
#include "core/ids/unified_object_id.h"

namespace lumra::features {

// The app's per-dialog mute settings, as the user changes them.
class NotificationFilterRepository {
 public:
  virtual ~NotificationFilterRepository() = default;
  // A change by the user.
  virtual QCoro::Task<> updateNotificationSettings(core::DialogNotificationSettings settings) = 0;

  // The dialog the inbox shows, written by the inbox whenever it changes; none when none.
  std::optional<core::UnifiedObjectId> focusedDialogId;
};

}  // namespace lumra::features
