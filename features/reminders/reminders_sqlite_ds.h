#pragma once

#include "core/db/database.h"
#include "features/reminders/reminders_ds.h"

namespace lumra::features {

// The table "reminders" of the app database; due times as ISO 8601 text, local times without
// a zone suffix. GUI thread; the statements run on the database's own thread.
class RemindersSqliteDs final : public RemindersDs {
 public:
  explicit RemindersSqliteDs(core::db::Database& db) : _db(db) {}

  QCoro::Task<std::vector<ReminderEntity>> getAllReminders() override;
  QCoro::Task<ReminderEntity> addReminder(AddReminderDTO reminder) override;
  QCoro::Task<> markReminderAsDone(qint64 id) override;
  QCoro::Task<> deleteReminder(qint64 id) override;
  QCoro::Task<ReminderEntity> updateReminder(qint64 id, QString text) override;

 private:
  core::db::Database& _db;
};

}  // namespace lumra::features
