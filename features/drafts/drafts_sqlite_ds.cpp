/*
 * Reads and writes the drafts table, one row per dialog. Every method passes the database a lambda
 * holding its own copy of the dialog id's text form, as the statement runs on another thread. The
 * same text form is turned back into an id on reading.
 */
#include "features/drafts/drafts_sqlite_ds.h"

#include <QDateTime>

namespace lumra::features {

using core::db::Connection;
using core::db::Statement;

namespace {

// The column order is what readDraft relies on: 0 is the dialog, 1 the content, 2 the change time.
constexpr char kSelect[] = "SELECT dialog_id, content, updated_at FROM drafts";

core::DraftModel readDraft(const Statement& row) {
  // The time may be NULL; such a draft counts as changed at the moment it is read.
  const auto updatedMs = row.get<std::optional<qint64>>(2);
  return core::DraftModel{
      .dialogId = core::UnifiedObjectId::fromValue(row.get<QString>(0)),
      .content = row.get<QString>(1),
      .updatedAt =
          updatedMs ? QDateTime::fromMSecsSinceEpoch(*updatedMs) : QDateTime::currentDateTime(),
  };
}

}  // namespace

QCoro::Task<std::vector<core::DraftModel>> DraftsSqliteDs::getDrafts() {
  return _db.run([](Connection& db) {
    std::vector<core::DraftModel> drafts;
    // No order is asked for, so callers must not rely on one.
    Statement rows = db.query(kSelect);
    while (rows.step()) drafts.push_back(readDraft(rows));
    return drafts;
  });
}

QCoro::Task<std::optional<core::DraftModel>> DraftsSqliteDs::getDraft(
    core::UnifiedObjectId dialogId) {
  return _db.run([id = dialogId.value()](Connection& db) -> std::optional<core::DraftModel> {
    Statement row = db.query(std::string(kSelect) + " WHERE dialog_id = ?", id);
    if (!row.step()) return std::nullopt;
    return readDraft(row);
  });
}

QCoro::Task<> DraftsSqliteDs::createOrUpdateDraft(core::UnifiedObjectId dialogId, QString text) {
  return _db.run([id = dialogId.value(), text = std::move(text)](Connection& db) {
    // A first draft inserts a row; a later one for the same dialog overwrites its text and time in
    // place. The conflict clause needs a unique dialog_id. The time is taken when the statement
    // runs, in milliseconds as readDraft expects.
    db.execute(
        "INSERT INTO drafts (dialog_id, content, updated_at) VALUES (?, ?, ?) "
        "ON CONFLICT (dialog_id) DO UPDATE SET content = excluded.content, "
        "updated_at = excluded.updated_at",
        id, text, QDateTime::currentMSecsSinceEpoch());
  });
}

QCoro::Task<> DraftsSqliteDs::deleteDraft(core::UnifiedObjectId dialogId) {
  return _db.run([id = dialogId.value()](Connection& db) {
    db.execute("DELETE FROM drafts WHERE dialog_id = ?", id);
  });
}

}  // namespace lumra::features
