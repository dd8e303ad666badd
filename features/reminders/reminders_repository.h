#pragma once

#include <QCoroTask>
#include <QString>
#include <chrono>
#include <memory>
#include <vector>

#include "core/analytics/analytics_repository.h"
#include "core/clock.h"
#include "core/observable.h"
#include "core/update_notifier.h"
#include "features/reminders/reminder_entity.h"
#include "features/reminders/reminders_ds.h"

namespace lumra::features {

// Reminders about people and which of them are due: refreshed from the store at start and
// every kRefreshInterval until `dispose`. GUI thread only.
class RemindersRepository {
 public:
  using Reminders = core::UpdateNotifier<qint64, ReminderEntity>;
  static constexpr std::chrono::seconds kRefreshInterval{10};

  // Starts the first refresh and the periodic ones.
  RemindersRepository(core::AnalyticsRepository& analytics, std::unique_ptr<RemindersDs> ds,
                      core::Clock& clock);
  ~RemindersRepository();
  RemindersRepository(const RemindersRepository&) = delete;
  RemindersRepository& operator=(const RemindersRepository&) = delete;

  // Every reminder seen by a refresh, by id; a deleted one keeps its last value.
  Reminders& reminders() { return _reminders; }
  // Ids of the reminders due and not done, latest due first.
  core::ValueNotifier<std::vector<qint64>>& dueReminderIds() { return _dueReminderIds; }
  // The participant id of every reminder added or deleted.
  core::EventStream<qint64>& reminderChanges() { return _reminderChanges; }

  // Fails with FormatError when the participant id is not a decimal number; nothing is stored.
  QCoro::Task<> addReminder(AddReminderDTO reminder);
  // These three fail with NotFoundError "Reminder not found" when the reminder's row is gone.
  QCoro::Task<> markReminderAsDone(ReminderEntity reminder);
  QCoro::Task<> deleteReminder(ReminderEntity reminder);
  // Also fails when no refresh has seen the reminder.
  QCoro::Task<> updateReminder(qint64 id, QString text);
  // All reminders of the person, done or not, latest due first.
  QCoro::Task<std::vector<ReminderEntity>> getRemindersByParticipantId(qint64 participantId);

  // Stops the periodic refresh; nothing is published afterwards.
  void dispose();

 private:
  QCoro::Task<> refresh();
  void publish(const std::vector<ReminderEntity>& reminders);
  void removeDue(qint64 id);

  core::AnalyticsRepository& _analytics;
  std::unique_ptr<RemindersDs> _ds;
  core::Clock& _clock;
  Reminders _reminders;
  core::ValueNotifier<std::vector<qint64>> _dueReminderIds;
  core::EventStream<qint64> _reminderChanges;
  std::unique_ptr<core::PeriodicTimer> _timer;
  // A read that began before a write may miss it; a read that began before another refresh's
  // read must not replace that one's result.
  quint64 _writes = 0;
  quint64 _refreshesStarted = 0;
  quint64 _refreshPublished = 0;
  // Expires on dispose as well as on destruction.
  std::shared_ptr<const bool> _alive = std::make_shared<const bool>(true);
};

}  // namespace lumra::features
