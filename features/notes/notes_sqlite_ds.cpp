/*
 * Keeps notes in the app database, with each method packing its arguments into a lambda that runs
 * one operation on the connection. Both selects use the same column list, which readNote turns
 * into an entity. Participant ids are compared as text, so callers must write the same person in
 * the same form for reading and creating.
 */
#include "features/notes/notes_sqlite_ds.h"

namespace lumra::features {

using core::db::Connection;
using core::db::Statement;

namespace {

// readNote relies on this column order, since it reads by index.
#define LUMRA_SELECT_NOTE "SELECT id, participant_id, content, created_at, updated_at FROM notes "
constexpr char kSelectNoteByRowId[] = LUMRA_SELECT_NOTE "WHERE rowid = ?";
// Notes created in the same millisecond keep their order of creation.
constexpr char kSelectPage[] =
    LUMRA_SELECT_NOTE "WHERE participant_id = ? ORDER BY created_at DESC, id DESC LIMIT ? OFFSET ?";
#undef LUMRA_SELECT_NOTE

// Both times are stored as milliseconds since the epoch, the unit that the write methods bind.
NoteEntity readNote(const Statement& row) {
  return NoteEntity{
      .id = row.get<qint64>(0),
      .participantId = row.get<QString>(1),
      .content = row.get<QString>(2),
      .createdAt = QDateTime::fromMSecsSinceEpoch(row.get<qint64>(3)),
      .updatedAt = QDateTime::fromMSecsSinceEpoch(row.get<qint64>(4)),
  };
}

}  // namespace

QCoro::Task<NoteEntity> NotesSqliteDs::createNote(QString participantId, QString content,
                                                  qint64 nowMs) {
  return _db.run([participantId = std::move(participantId), content = std::move(content),
                  nowMs](Connection& db) {
    // The new row is read back to give the caller its generated id. `nowMs` is bound twice, so a
    // fresh note has equal creation and update times.
    return core::db::insertAndReadBack(
        db,
        "INSERT INTO notes (participant_id, content, created_at, updated_at) VALUES (?, ?, ?, ?)",
        kSelectNoteByRowId, readNote, participantId, content, nowMs, nowMs);
  });
}

QCoro::Task<> NotesSqliteDs::updateNote(qint64 id, QString content, qint64 nowMs) {
  return _db.run([id, content = std::move(content), nowMs](Connection& db) {
    // created_at stays as it was, so an edited note keeps its place in the pages, which are sorted
    // by creation.
    db.execute("UPDATE notes SET content = ?, updated_at = ? WHERE id = ?", content, nowMs, id);
  });
}

QCoro::Task<> NotesSqliteDs::deleteNote(qint64 id) {
  // An id without a row deletes nothing and raises no error.
  return _db.run([id](Connection& db) { db.execute("DELETE FROM notes WHERE id = ?", id); });
}

QCoro::Task<std::vector<NoteEntity>> NotesSqliteDs::getNotesByParticipantId(QString participantId,
                                                                            int offset, int limit) {
  return _db.run([participantId = std::move(participantId), offset, limit](Connection& db) {
    std::vector<NoteEntity> notes;
    // The query takes the limit before the offset, the reverse of the parameter order. Limit 20
    // with offset 20 skips the 20 newest notes and returns the 21st to the 40th. A note created
    // for the same person between two page reads shifts the rest by one, so the next page repeats
    // a row.
    Statement rows = db.query(kSelectPage, participantId, limit, offset);
    while (rows.step()) notes.push_back(readNote(rows));
    return notes;
  });
}

}  // namespace lumra::features
