/*
 * Translates between mute settings and their rows, inside functions handed to the database's run.
 * A mute without an end has NULL in muted_until; an end is stored as text, written and read
 * through CustomDateTimeMapper.
 */
#include "features/notifications/notification_filter_sqlite_ds.h"

#include "core/chat_model/custom_date_time_mapper.h"

namespace lumra::features {

using core::DialogNotificationSettings;
using core::db::Connection;
using core::db::Statement;

QCoro::Task<std::vector<DialogNotificationSettings>>
NotificationFilterSqliteDs::getAllNotificationSettings() {
  return _db.run([](Connection& db) {
    std::vector<DialogNotificationSettings> all;
    Statement rows =
        db.query("SELECT dialog_id, muted, muted_until FROM dialog_notification_settings");
    while (rows.step()) {
      // Only 1 reads as muted, which is the number the upsert below writes.
      DialogNotificationSettings settings{core::UnifiedObjectId::fromValue(rows.get<QString>(0)),
                                          rows.get<qint64>(1) == 1};
      if (!rows.isNull(2))
        settings.mutedUntil = core::CustomDateTimeMapper::parseIso8601(rows.get<QString>(2));
      all.push_back(std::move(settings));
    }
    return all;
  });
}

QCoro::Task<> NotificationFilterSqliteDs::updateNotificationSettingsList(
    std::vector<DialogNotificationSettings> list) {
  // The closure owns the list, so it does not depend on how long the caller's frame lives.
  return _db.run([list = std::move(list)](Connection& db) {
    // Saves a write transaction when there is nothing to store.
    if (list.empty()) return;
    db.writeTransaction([&](Connection& tx) {
      Statement upsert = tx.prepare(
          "INSERT OR REPLACE INTO dialog_notification_settings (dialog_id, muted, muted_until) "
          "VALUES (?, ?, ?)");
      for (const auto& settings : list) {
        // Without an end this binds NULL, so replacing a row also clears an end stored earlier.
        const std::optional<QString> until =
            settings.mutedUntil
                ? std::optional(core::CustomDateTimeMapper::encode(*settings.mutedUntil))
                : std::nullopt;
        upsert.bindAll(settings.dialogId.value(), settings.muted ? 1 : 0, until).run();
        // SQLite refuses new values for a statement that has been stepped and not reset.
        upsert.reset();
      }
    });
  });
}

}  // namespace lumra::features
