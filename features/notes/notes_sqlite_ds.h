#pragma once

#include "core/db/database.h"
#include "features/notes/notes_ds.h"

namespace lumra::features {

// The table "notes" of the app database. GUI thread; the statements run on the database's
// own thread.
class NotesSqliteDs final : public NotesDs {
 public:
  explicit NotesSqliteDs(core::db::Database& db) : _db(db) {}

  QCoro::Task<NoteEntity> createNote(QString participantId, QString content, qint64 nowMs) override;
  QCoro::Task<> updateNote(qint64 id, QString content, qint64 nowMs) override;
  QCoro::Task<> deleteNote(qint64 id) override;
  QCoro::Task<std::vector<NoteEntity>> getNotesByParticipantId(QString participantId, int offset,
                                                               int limit) override;

 private:
  core::db::Database& _db;
};

}  // namespace lumra::features
