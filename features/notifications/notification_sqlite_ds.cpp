/*
 * Keeps a row for each notification until its dialog's notifications are popped. The row is read
 * back after the insert because the database assigns the id that the caller needs.
 */
#include "features/notifications/notification_sqlite_ds.h"

#include <QDateTime>

namespace lumra::features {

using core::db::Connection;
using core::db::Statement;

namespace {
// Relies on the column order id, message_id, dialog_id in both SELECTs. The last two are both
// text, so swapping them would compile and mix up the ids.
MessageNotificationEntity readRow(Statement& row) {
  return {row.get<qint64>(0), core::UnifiedObjectId::fromValue(row.get<QString>(1)),
          core::UnifiedObjectId::fromValue(row.get<QString>(2))};
}
}  // namespace

QCoro::Task<MessageNotificationEntity> NotificationSqliteDs::saveNotification(
    core::UnifiedObjectId dialogId, core::UnifiedObjectId messageId) {
  // The time is taken when the method is called, not when the database gets to the work.
  return _db.run([dialog = dialogId.value(), message = messageId.value(),
                  now = QDateTime::currentMSecsSinceEpoch()](Connection& db) {
    return core::db::insertAndReadBack(
        db, "INSERT INTO notifications (dialog_id, message_id, created_at) VALUES (?, ?, ?)",
        "SELECT id, message_id, dialog_id FROM notifications WHERE rowid = ?", readRow, dialog,
        message, now);
  });
}

QCoro::Task<std::vector<MessageNotificationEntity>>
NotificationSqliteDs::popNotificationsByDialogId(core::UnifiedObjectId dialogId) {
  return _db.run([dialog = dialogId.value()](Connection& db) {
    return db.writeTransaction([&](Connection& tx) {
      std::vector<MessageNotificationEntity> popped;
      // The id settles the order of rows saved in the same millisecond.
      Statement rows = tx.query(
          "SELECT id, message_id, dialog_id FROM notifications WHERE dialog_id = ? "
          "ORDER BY created_at, id",
          dialog);
      while (rows.step()) popped.push_back(readRow(rows));
      // Must follow the loop above, which reads the rows this removes.
      tx.execute("DELETE FROM notifications WHERE dialog_id = ?", dialog);
      return popped;
    });
  });
}

}  // namespace lumra::features
