/*
 * Keeps the reminders in memory in step with the store and works out which are due. A refresh
 * reads the whole store, and publish turns the result into the entries by id and the list of due
 * ids. Writes go to the store first and then adjust the published state, either directly or
 * through a refresh. Two counters keep overlapping reads and writes from publishing old data, and
 * `_alive` stops calls that resume after dispose.
 */
#include "features/reminders/reminders_repository.h"

#include <QDateTime>
#include <algorithm>

#include "core/errors.h"
#include "core/fire_and_forget.h"

namespace lumra::features {

namespace {

QDateTime toDateTime(core::Clock::TimePoint time) {
  return QDateTime::fromMSecsSinceEpoch(
      std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count());
}

}  // namespace

RemindersRepository::RemindersRepository(core::AnalyticsRepository& analytics,
                                         std::unique_ptr<RemindersDs> ds, core::Clock& clock)
    : _analytics(analytics), _ds(std::move(ds)), _clock(clock) {
  // Without this call nothing would be read until the timer's first tick.
  core::fireAndForget(refresh(), "RemindersRepository.refresh");
  _timer = _clock.startPeriodic(
      kRefreshInterval, [this] { core::fireAndForget(refresh(), "RemindersRepository.refresh"); });
}

RemindersRepository::~RemindersRepository() = default;

QCoro::Task<> RemindersRepository::refresh() {
  // Held in the coroutine's own frame, so it can be checked after a co_await even if the
  // repository is gone by then.
  const std::weak_ptr<const bool> alive = _alive;
  std::vector<ReminderEntity> reminders;
  quint64 started = 0;
  // A write that lands during the read may be missing from it: read again.
  for (;;) {
    // If _writes is 4 here and addReminder raises it to 5 during the read, the two differ and the
    // loop reads again under a new start number.
    const quint64 writes = _writes;
    started = ++_refreshesStarted;
    auto reading = _ds->getAllReminders();
    reminders = co_await std::move(reading);
    if (alive.expired()) co_return;
    if (writes == _writes) break;
  }
  // Refreshes can finish out of order: if number 2 has published, number 1 arrives with 1 < 2 and
  // is dropped.
  if (started < _refreshPublished) co_return;
  _refreshPublished = started;
  publish(reminders);
}

void RemindersRepository::publish(const std::vector<ReminderEntity>& reminders) {
  const QDateTime now = toDateTime(_clock.now());
  std::vector<qint64> due;
  for (const auto& reminder : reminders) {
    _reminders.addById(reminder.id, reminder);
    // The comparison is strict: a reminder due at exactly `now` is listed by a later refresh. The
    // ids keep the order of the input.
    if (!reminder.isDone && reminder.date < now) due.push_back(reminder.id);
  }
  _dueReminderIds.set(std::move(due));
}

void RemindersRepository::removeDue(qint64 id) {
  auto due = _dueReminderIds.value();
  std::erase(due, id);
  _dueReminderIds.set(std::move(due));
}

QCoro::Task<> RemindersRepository::addReminder(AddReminderDTO reminder) {
  const auto participant = participantNumber(reminder.participantId);
  if (!participant) throw core::FormatError("Invalid participant id");
  const std::weak_ptr<const bool> alive = _alive;
  // Raised before the store is called, so a refresh already reading notices the write.
  ++_writes;
  auto adding = _ds->addReminder(std::move(reminder));
  co_await std::move(adding);
  if (alive.expired()) co_return;
  // Awaited before the change is announced, so that listeners find the new reminder in the
  // published entries.
  co_await refresh();
  if (alive.expired()) co_return;
  _reminderChanges.add(*participant);
  _analytics.reminderAddedEvent();
}

QCoro::Task<> RemindersRepository::markReminderAsDone(ReminderEntity reminder) {
  const std::weak_ptr<const bool> alive = _alive;
  ++_writes;
  auto marking = _ds->markReminderAsDone(reminder.id);
  co_await std::move(marking);
  if (alive.expired()) co_return;
  // Takes the id off the due list at once, without waiting for the next periodic refresh.
  removeDue(reminder.id);
  _analytics.reminderReadEvent();
}

QCoro::Task<> RemindersRepository::deleteReminder(ReminderEntity reminder) {
  const std::weak_ptr<const bool> alive = _alive;
  ++_writes;
  auto deleting = _ds->deleteReminder(reminder.id);
  co_await std::move(deleting);
  if (alive.expired()) co_return;
  removeDue(reminder.id);
  // A participant id that is not a number has nothing to announce, but the deletion still counts.
  if (const auto participant = participantNumber(reminder.participantId))
    _reminderChanges.add(*participant);
  _analytics.reminderDeletedEvent();
}

QCoro::Task<> RemindersRepository::updateReminder(qint64 id, QString text) {
  if (!_reminders.value(id)) throw core::NotFoundError("Reminder not found");
  const std::weak_ptr<const bool> alive = _alive;
  ++_writes;
  auto updating = _ds->updateReminder(id, std::move(text));
  ReminderEntity updated = co_await std::move(updating);
  if (alive.expired()) co_return;
  // The due list holds only ids, so a new text leaves it as it is.
  _reminders.addById(id, std::move(updated));
  _analytics.reminderUpdatedEvent();
}

QCoro::Task<std::vector<ReminderEntity>> RemindersRepository::getRemindersByParticipantId(
    qint64 participantId) {
  // Reads the store and not the published entries, which still contain deleted reminders.
  auto reading = _ds->getAllReminders();
  std::vector<ReminderEntity> reminders = co_await std::move(reading);
  std::erase_if(reminders, [id = QString::number(participantId)](const ReminderEntity& r) {
    return r.participantId != id;
  });
  co_return reminders;
}

void RemindersRepository::dispose() {
  // Reset first, so that suspended calls find it expired when they resume and return before
  // touching the disposed notifiers.
  _alive.reset();
  _timer.reset();
  _dueReminderIds.dispose();
  _reminderChanges.dispose();
}

}  // namespace lumra::features
