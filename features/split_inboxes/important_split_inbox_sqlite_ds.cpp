/*
 * Stores one importance flag per chat in a table and the list of synced messengers in the
 * preferences. The table methods hand closures to the database object and answer through tasks,
 * while the preference methods finish before they return. New chats are inserted if missing and
 * read back in the same transaction, so the caller gets the table's flag and not the one it
 * proposed. Toggles only update rows that exist.
 */
#include "features/split_inboxes/important_split_inbox_sqlite_ds.h"

#include <QStringList>

namespace lumra::features {

using core::MessengerId;
using core::db::Connection;
using core::db::Statement;

namespace {
// The column is declared BOOLEAN; anything but 1 reads as not important.
bool isImportantValue(const Statement& row, int column) { return row.get<qint64>(column) == 1; }
}  // namespace

// The database and the preferences are held by reference and must outlive this object.
ImportantSplitInboxSqliteDs::ImportantSplitInboxSqliteDs(core::db::Database& db, QSettings& prefs,
                                                         QString syncedMessengerIdsKey)
    : _db(db), _prefs(prefs), _syncedMessengerIdsKey(std::move(syncedMessengerIdsKey)) {}

QCoro::Task<std::vector<DialogImportantInfo>> ImportantSplitInboxSqliteDs::getDialogsInfo(
    MessengerId messengerId) {
  // Compared with the text that addDialogs writes to messenger_id, so both have to use the same
  // stored form.
  return _db.run([messenger = core::storedForm(messengerId)](Connection& db) {
    std::vector<DialogImportantInfo> infos;
    Statement rows = db.query(
        "SELECT dialog_id, is_important FROM important_split_inbox WHERE messenger_id = ? "
        "ORDER BY rowid",
        messenger);
    while (rows.step()) {
      infos.push_back({core::UnifiedObjectId::fromValue(rows.get<QString>(0)),
                       isImportantValue(rows, 1)});
    }
    return infos;
  });
}

QCoro::Task<std::vector<DialogImportantInfo>> ImportantSplitInboxSqliteDs::addDialogs(
    std::vector<DialogImportantInfo> infos) {
  return _db.run([infos = std::move(infos)](Connection& db) {
    return db.writeTransaction([&](Connection& tx) {
      // Both statements are prepared once and reused for each record of the batch.
      Statement insert = tx.prepare(
          "INSERT OR IGNORE INTO important_split_inbox (dialog_id, messenger_id, is_important) "
          "VALUES (?, ?, ?)");
      Statement select =
          tx.prepare("SELECT is_important FROM important_split_inbox WHERE dialog_id = ?");
      std::vector<DialogImportantInfo> stored;
      stored.reserve(infos.size());
      for (const auto& info : infos) {
        const QString& id = info.dialogId.value();
        // The messenger is taken from the id itself, so the two columns cannot disagree.
        insert.bindAll(id, core::storedForm(info.dialogId.messengerId()), info.isImportant).run();
        // SQLite refuses new bindings on a statement that has run until it is reset; the select
        // below needs the same before the next record.
        insert.reset();
        select.bindAll(id);
        // OR IGNORE can drop a row without an error, so a missing row is noticed only here. The
        // exception abandons the whole batch.
        if (!select.step()) throw core::NotFoundError("The inserted row was not found");
        // Example: the record says important but an existing row holds 0. The insert is ignored,
        // the select reads 0 and the answer is not important.
        stored.push_back(info.copyWith(isImportantValue(select, 0)));
        select.reset();
      }
      return stored;
    });
  });
}

QCoro::Task<> ImportantSplitInboxSqliteDs::markDialogAsImportant(core::UnifiedObjectId dialogId) {
  return setImportant(std::move(dialogId), true);
}

QCoro::Task<> ImportantSplitInboxSqliteDs::unmarkDialogAsImportant(
    core::UnifiedObjectId dialogId) {
  return setImportant(std::move(dialogId), false);
}

QCoro::Task<> ImportantSplitInboxSqliteDs::setImportant(core::UnifiedObjectId dialogId,
                                                        bool important) {
  // An id without a row changes nothing and raises no error; the repository checks beforehand that
  // the chat is known.
  return _db.run([id = dialogId.value(), important](Connection& db) {
    db.execute("UPDATE important_split_inbox SET is_important = ? WHERE dialog_id = ?",
               important, id);
  });
}

std::set<MessengerId> ImportantSplitInboxSqliteDs::getSyncedMessengerIds() const {
  std::set<MessengerId> synced;
  // A key that was never written gives an empty list, and so an empty set.
  for (const QString& text : _prefs.value(_syncedMessengerIdsKey).toStringList()) {
    try {
      synced.insert(core::fromStoredForm<MessengerId>(text));
    } catch (const core::FormatError&) {
    }
  }
  return synced;
}

void ImportantSplitInboxSqliteDs::markMessengerAsSynced(MessengerId messengerId) {
  // Extends the raw texts rather than the parsed set, so entries that getSyncedMessengerIds skips
  // are still there after the write.
  QStringList stored = _prefs.value(_syncedMessengerIdsKey).toStringList();
  const QString form = core::storedForm(messengerId);
  if (stored.contains(form)) return;
  stored.append(form);
  _prefs.setValue(_syncedMessengerIdsKey, stored);
}

}  // namespace lumra::features
