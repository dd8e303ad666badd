/*
 * Puts SQLite behind the NotificationFilterDs interface, so the repository that schedules the
 * writes needs to know nothing of tables or transactions.
 */
#pragma once

#include "core/db/database.h"
#include "features/notifications/notification_filter_ds.h"

namespace lumra::features {

// The rows of "dialog_notification_settings". GUI thread.
class NotificationFilterSqliteDs final : public NotificationFilterDs {
 public:
  explicit NotificationFilterSqliteDs(core::db::Database& db) : _db(db) {}

  QCoro::Task<std::vector<core::DialogNotificationSettings>> getAllNotificationSettings() override;
  QCoro::Task<> updateNotificationSettingsList(
      std::vector<core::DialogNotificationSettings> list) override;

 private:
  // Not owned; it has to outlive this object.
  core::db::Database& _db;
};

}  // namespace lumra::features
