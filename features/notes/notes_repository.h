#pragma once

#include <QCoroTask>
#include <QString>
#include <memory>
#include <vector>

#include "core/analytics/analytics_repository.h"
#include "core/clock.h"
#include "core/observable.h"
#include "features/notes/note_entity.h"
#include "features/notes/notes_ds.h"

namespace lumra::features {

// Free-text notes about people, each change recorded in analytics. GUI thread only.
class NotesRepository {
 public:
  static constexpr int kPageSize = 20;

  NotesRepository(std::unique_ptr<NotesDs> ds, core::AnalyticsRepository& analytics,
                  const core::Clock& clock);
  ~NotesRepository();
  NotesRepository(const NotesRepository&) = delete;
  NotesRepository& operator=(const NotesRepository&) = delete;

  QCoro::Task<NoteEntity> createNote(qint64 participantId, QString text);
  QCoro::Task<> updateNote(qint64 noteId, QString text);
  QCoro::Task<> deleteNote(qint64 noteId);
  // One page of at most kPageSize notes from `offset`, newest created first; a shorter page is
  // the last one.
  QCoro::Task<std::vector<NoteEntity>> getNotesByParticipantId(qint64 participantId, int offset);

  // Every note created, after it was stored.
  core::EventStream<NoteEntity>& createdNotes() { return _createdNotes; }
  void dispose();

 private:
  qint64 nowMs() const;

  std::unique_ptr<NotesDs> _ds;
  core::AnalyticsRepository& _analytics;
  const core::Clock& _clock;
  core::EventStream<NoteEntity> _createdNotes;
  std::shared_ptr<const bool> _alive = std::make_shared<const bool>(true);
};

}  // namespace lumra::features
