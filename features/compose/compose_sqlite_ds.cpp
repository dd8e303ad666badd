/*
 * Stores compose chats in one main table and two recipient tables, one for known persons and one
 * for typed addresses. Each method hands the database a lambda that owns its arguments, because it
 * runs on another thread than the caller. Reading puts a chat together from all three tables, and
 * updating rewrites its rows in all three, so both sides must agree on columns and order.
 */
#include "features/compose/compose_sqlite_ds.h"

namespace lumra::features {

using core::db::Connection;
using core::db::firstColumnTexts;
using core::db::Statement;

namespace {

// Expects the id in column 0 and the draft text in column 1 of `row`. The recipients come from two
// further queries, sorted by row id to give back the order in which updateComposeChat inserted
// them.
ComposeEntity readComposeChat(Connection& db, const Statement& row) {
  ComposeEntity chat{.id = row.get<qint64>(0), .draftText = row.get<QString>(1)};
  Statement participants = db.query(
      "SELECT participant_id, unified_id FROM compose_chat_participants WHERE chat_id = ? "
      "ORDER BY id",
      chat.id);
  while (participants.step()) {
    chat.participants.push_back({participants.get<QString>(0),
                                 core::UnifiedObjectId::fromValue(participants.get<QString>(1))});
  }
  chat.unknownParticipants = firstColumnTexts(
      db,
      "SELECT participant_id FROM compose_chat_unknown_participants WHERE chat_id = ? ORDER BY id",
      chat.id);
  return chat;
}

}  // namespace

QCoro::Task<std::vector<ComposeEntity>> ComposeSqliteDs::getComposeChats() {
  return _db.run([](Connection& db) {
    std::vector<ComposeEntity> chats;
    // Each row costs two more queries on the same connection while this statement is still being
    // stepped: three chats take 1 + 3 * 2 = 7 queries.
    Statement rows = db.query("SELECT id, draft_text FROM compose_chats ORDER BY id");
    while (rows.step()) chats.push_back(readComposeChat(db, rows));
    return chats;
  });
}

QCoro::Task<ComposeEntity> ComposeSqliteDs::createNewComposeChat() {
  return _db.run([](Connection& db) {
    return core::db::insertAndReadBack(
        db, "INSERT INTO compose_chats (draft_text) VALUES ('')",
        "SELECT id, draft_text FROM compose_chats WHERE rowid = ?",
        [](const Statement& row) { return ComposeEntity{.id = row.get<qint64>(0)}; });
  });
}

QCoro::Task<ComposeEntity> ComposeSqliteDs::updateComposeChat(qint64 id,
                                                              UpdateComposeRequest request) {
  return _db.run([id, request = std::move(request)](Connection& db) {
    // One transaction: a failure half-way must not leave a chat without its recipients.
    db.writeTransaction([&](Connection& tx) {
      tx.execute("UPDATE compose_chats SET draft_text = ? WHERE id = ?", request.draftText, id);
      // The recipients are replaced, not compared. Stored A, B and requested B, C means that A and
      // B are deleted, then B and C inserted. The deletes must come first, or they would take the
      // new rows too.
      tx.execute("DELETE FROM compose_chat_participants WHERE chat_id = ?", id);
      tx.execute("DELETE FROM compose_chat_unknown_participants WHERE chat_id = ?", id);
      for (const auto& participant : request.participants) {
        tx.execute(
            "INSERT INTO compose_chat_participants (chat_id, participant_id, unified_id) "
            "VALUES (?, ?, ?)",
            id, participant.participantId, participant.unifiedId.value());
      }
      for (const auto& address : request.unknownParticipants) {
        tx.execute(
            "INSERT INTO compose_chat_unknown_participants (chat_id, participant_id) "
            "VALUES (?, ?)",
            id, address);
      }
    });
    // Built from the request without reading back; an exception from the transaction leaves the
    // lambda before this point.
    return ComposeEntity{.id = id,
                         .participants = request.participants,
                         .unknownParticipants = request.unknownParticipants,
                         .draftText = request.draftText};
  });
}

QCoro::Task<> ComposeSqliteDs::deleteComposeChat(qint64 id) {
  // An id without a row matches nothing, so the statement then changes nothing.
  return _db.run(
      [id](Connection& db) { db.execute("DELETE FROM compose_chats WHERE id = ?", id); });
}

}  // namespace lumra::features
