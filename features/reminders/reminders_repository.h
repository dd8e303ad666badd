#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QString>

namespace lumra::features {

// A reminder to add: about a person (participant id in decimal), due at `date`.
struct AddReminderDTO {
  QString participantId;
  QString text;
  QDateTime date;

  bool operator==(const AddReminderDTO&) const = default;
};

// Reminders about people, as their writers call them.
class RemindersRepository {
 public:
  virtual ~RemindersRepository() = default;
  virtual QCoro::Task<> addReminder(AddReminderDTO reminder) = 0;
};

}  // namespace lumra::features
