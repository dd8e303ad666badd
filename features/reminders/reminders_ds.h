#pragma once

#include <QCoroTask>
#include <QString>
#include <vector>

#include "features/reminders/reminder_entity.h"

namespace lumra::features {

// Where the reminders are stored. Operations on an id without a row fail with
// NotFoundError "Reminder not found".
class RemindersDs {
 public:
  virtual ~RemindersDs() = default;

  // Every reminder, latest due first.
  virtual QCoro::Task<std::vector<ReminderEntity>> getAllReminders() = 0;
  virtual QCoro::Task<ReminderEntity> addReminder(AddReminderDTO reminder) = 0;
  virtual QCoro::Task<> markReminderAsDone(qint64 id) = 0;
  virtual QCoro::Task<> deleteReminder(qint64 id) = 0;
  // The reminder as stored afterwards.
  virtual QCoro::Task<ReminderEntity> updateReminder(qint64 id, QString text) = 0;
};

}  // namespace lumra::features
