/*
 * Stores reminders in one SQLite table, with each due time as ISO text. Every method runs its SQL
 * in a lambda given to `_db.run`, and rows become entities through readReminder. Changes to a
 * single id check the number of affected rows, which is how a missing reminder turns into an
 * error.
 */
#include "features/reminders/reminders_sqlite_ds.h"

#include <algorithm>

#include "core/errors.h"

namespace lumra::features {

using core::db::Connection;
using core::db::Statement;

namespace {

// Shared by the three queries because readReminder takes the columns by position, 0 to 4.
#define LUMRA_SELECT_REMINDER "SELECT id, participant_id, text, date, is_done FROM reminders "
constexpr char kSelectAll[] = LUMRA_SELECT_REMINDER "ORDER BY date DESC";
constexpr char kSelectReminderById[] = LUMRA_SELECT_REMINDER "WHERE id = ?";
constexpr char kSelectReminderByRowId[] = LUMRA_SELECT_REMINDER "WHERE rowid = ?";
#undef LUMRA_SELECT_REMINDER

ReminderEntity readReminder(const Statement& row) {
  return ReminderEntity{
      .id = row.get<qint64>(0),
      .participantId = row.get<QString>(1),
      .text = row.get<QString>(2),
      .date = QDateTime::fromString(row.get<QString>(3), Qt::ISODateWithMs),
      .isDone = row.get<qint64>(4) != 0,
  };
}

// SQLite also counts a matched row whose value stays the same, so marking a done reminder again
// succeeds.
void requireChanged(int changes) {
  if (changes == 0) throw core::NotFoundError("Reminder not found");
}

}  // namespace

QCoro::Task<std::vector<ReminderEntity>> RemindersSqliteDs::getAllReminders() {
  return _db.run([](Connection& db) {
    std::vector<ReminderEntity> reminders;
    // In a zone two hours ahead of UTC, "10:00" sorts above "09:30Z" as text, although the latter
    // is 11:30 local time and belongs first. Rows with equal times keep the order of this query.
    Statement rows = db.query(kSelectAll);
    while (rows.step()) reminders.push_back(readReminder(rows));
    // The text order breaks on mixed zone suffixes; the parsed times decide.
    std::ranges::stable_sort(reminders, std::greater{}, &ReminderEntity::date);
    return reminders;
  });
}

QCoro::Task<ReminderEntity> RemindersSqliteDs::addReminder(AddReminderDTO reminder) {
  return _db.run([reminder = std::move(reminder)](Connection& db) {
    return core::db::insertAndReadBack(
        db, "INSERT INTO reminders (participant_id, text, date, is_done) VALUES (?, ?, ?, 0)",
        kSelectReminderByRowId, readReminder, reminder.participantId, reminder.text,
        reminder.date.toString(Qt::ISODateWithMs));
  });
}

QCoro::Task<> RemindersSqliteDs::markReminderAsDone(qint64 id) {
  return _db.run([id](Connection& db) {
    requireChanged(db.execute("UPDATE reminders SET is_done = 1 WHERE id = ?", id));
  });
}

QCoro::Task<> RemindersSqliteDs::deleteReminder(qint64 id) {
  return _db.run([id](Connection& db) {
    requireChanged(db.execute("DELETE FROM reminders WHERE id = ?", id));
  });
}

QCoro::Task<ReminderEntity> RemindersSqliteDs::updateReminder(qint64 id, QString text) {
  return _db.run([id, text = std::move(text)](Connection& db) {
    return db.writeTransaction([&](Connection& tx) {
      requireChanged(tx.execute("UPDATE reminders SET text = ? WHERE id = ?", text, id));
      Statement row = tx.query(kSelectReminderById, id);
      // The result needs no check: the UPDATE has just matched this id in the same transaction, so
      // the row exists.
      row.step();
      return readReminder(row);
    });
  });
}

}  // namespace lumra::features
