#pragma once

#include <QCoroTask>
#include <QString>
#include <vector>

#include "features/notes/note_entity.h"

namespace lumra::features {

// Where the notes are stored. Times are milliseconds since the epoch.
class NotesDs {
 public:
  virtual ~NotesDs() = default;

  // The new note, created and updated at `nowMs`.
  virtual QCoro::Task<NoteEntity> createNote(QString participantId, QString content,
                                             qint64 nowMs) = 0;
  // An id without a row changes nothing.
  virtual QCoro::Task<> updateNote(qint64 id, QString content, qint64 nowMs) = 0;
  virtual QCoro::Task<> deleteNote(qint64 id) = 0;
  // At most `limit` notes of the person from `offset`, newest created first.
  virtual QCoro::Task<std::vector<NoteEntity>> getNotesByParticipantId(QString participantId,
                                                                       int offset, int limit) = 0;
};

}  // namespace lumra::features
