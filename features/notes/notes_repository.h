#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QString>
#include <QtGlobal>

namespace lumra::features {

// A free-text note about a person.
struct NoteEntity {
  qint64 id = 0;
  // The participant id in decimal.
  QString participantId;
  QString content;
  QDateTime createdAt;
  QDateTime updatedAt;

  bool operator==(const NoteEntity&) const = default;
};

// Notes about people, as their writers call them.
class NotesRepository {
 public:
  virtual ~NotesRepository() = default;
  virtual QCoro::Task<NoteEntity> createNote(qint64 participantId, QString text) = 0;
};

}  // namespace lumra::features
