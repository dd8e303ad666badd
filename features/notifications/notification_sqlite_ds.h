#pragma once

#include <QCoroTask>
#include <vector>

#include "core/db/database.h"
#include "features/notifications/message_notification_entity.h"

namespace lumra::features {

// The rows of "notifications": which notifications are shown for which dialog. GUI thread.
class NotificationSqliteDs {
 public:
  explicit NotificationSqliteDs(core::db::Database& db) : _db(db) {}

  // Stamped with the current time.
  QCoro::Task<MessageNotificationEntity> saveNotification(core::UnifiedObjectId dialogId,
                                                          core::UnifiedObjectId messageId);
  // Reads and removes the dialog's rows in one transaction, oldest first, so that a row saved
  // meanwhile is either returned or kept.
  QCoro::Task<std::vector<MessageNotificationEntity>> popNotificationsByDialogId(
      core::UnifiedObjectId dialogId);

 private:
  core::db::Database& _db;
};

}  // namespace lumra::features
