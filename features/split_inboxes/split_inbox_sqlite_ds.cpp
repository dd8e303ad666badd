/*
 * Reads and edits the user's inboxes and the pairs that put chats into them, one SQL statement per
 * closure handed to the database object, apart from creation, which also reads its row back.
 * Nothing is cached here, so each read goes to the tables.
 */
#include "features/split_inboxes/split_inbox_sqlite_ds.h"

namespace lumra::features {

using core::db::Connection;
using core::db::Statement;

QCoro::Task<std::vector<SplitInboxModel>> SplitInboxSqliteDs::getSplitInboxes() {
  return _db.run([](Connection& db) {
    std::vector<SplitInboxModel> inboxes;
    Statement rows = db.query("SELECT id, name FROM split_inboxes ORDER BY rowid");
    while (rows.step()) inboxes.push_back({rows.get<qint64>(0), rows.get<QString>(1)});
    return inboxes;
  });
}

QCoro::Task<std::vector<SplitInboxChatModel>> SplitInboxSqliteDs::getSplitInboxChats() {
  return _db.run([](Connection& db) {
    std::vector<SplitInboxChatModel> chats;
    Statement rows =
        db.query("SELECT chat_id, split_inbox_id FROM split_inbox_chats ORDER BY rowid");
    while (rows.step()) {
      chats.push_back({core::UnifiedObjectId::fromValue(rows.get<QString>(0)),
                       rows.get<qint64>(1)});
    }
    return chats;
  });
}

QCoro::Task<SplitInboxModel> SplitInboxSqliteDs::createSplitInbox(QString name) {
  return _db.run([name = std::move(name)](Connection& db) {
    // Only the name is supplied. The id comes from the database, so the row is fetched again by
    // its rowid to learn it.
    return core::db::insertAndReadBack(
        db, "INSERT INTO split_inboxes (name) VALUES (?)",
        "SELECT id, name FROM split_inboxes WHERE rowid = ?",
        [](Statement& row) { return SplitInboxModel{row.get<qint64>(0), row.get<QString>(1)}; },
        name);
  });
}

QCoro::Task<> SplitInboxSqliteDs::deleteSplitInbox(qint64 id) {
  // Names only the inbox table; what becomes of the inbox's chat pairs is up to the table
  // definitions. An unknown id deletes nothing.
  return _db.run(
      [id](Connection& db) { db.execute("DELETE FROM split_inboxes WHERE id = ?", id); });
}

QCoro::Task<SplitInboxChatModel> SplitInboxSqliteDs::addChatToSplitInbox(
    qint64 splitInboxId, core::UnifiedObjectId chatId) {
  // The closure takes its own copy of the id text, which leaves chatId free to be moved into the
  // result after the write.
  auto adding = _db.run([splitInboxId, chat = chatId.value()](Connection& db) {
    db.execute("INSERT OR IGNORE INTO split_inbox_chats (chat_id, split_inbox_id) VALUES (?, ?)",
               chat, splitInboxId);
  });
  co_await std::move(adding);
  // Built from the arguments, not read back, so a new pair and one that existed already give the
  // same answer.
  co_return SplitInboxChatModel{std::move(chatId), splitInboxId};
}

QCoro::Task<> SplitInboxSqliteDs::removeChatFromSplitInbox(qint64 splitInboxId,
                                                           core::UnifiedObjectId chatId) {
  return _db.run([splitInboxId, chat = chatId.value()](Connection& db) {
    // Both columns are needed because a chat can be in several inboxes: removing it from inbox 1
    // must leave its pair with inbox 2.
    db.execute("DELETE FROM split_inbox_chats WHERE split_inbox_id = ? AND chat_id = ?",
               splitInboxId, chat);
  });
}

}  // namespace lumra::features
