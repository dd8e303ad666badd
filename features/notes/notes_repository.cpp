/*
 * Passes note changes to the data source and, once they are stored, reports them to analytics; a
 * new note also goes to the `createdNotes` stream. The mutating methods hold a weak reference to
 * `_alive` across the wait, so that a repository destroyed meanwhile is not touched. A failed
 * write throws at the wait and is therefore never reported.
 */
#include "features/notes/notes_repository.h"

#include <chrono>

namespace lumra::features {

NotesRepository::NotesRepository(std::unique_ptr<NotesDs> ds, core::AnalyticsRepository& analytics,
                                 const core::Clock& clock)
    : _ds(std::move(ds)), _analytics(analytics), _clock(clock) {}

NotesRepository::~NotesRepository() = default;

qint64 NotesRepository::nowMs() const {
  // Fractions of a millisecond are cut off: 1500.9 ms becomes 1500.
  return std::chrono::duration_cast<std::chrono::milliseconds>(_clock.now().time_since_epoch())
      .count();
}

QCoro::Task<NoteEntity> NotesRepository::createNote(qint64 participantId, QString text) {
  const std::weak_ptr<const bool> alive = _alive;
  // The time is taken before the wait, so it marks the request and not the end of the write.
  auto creating = _ds->createNote(QString::number(participantId), std::move(text), nowMs());
  NoteEntity note = co_await std::move(creating);
  if (!alive.expired()) {
    _createdNotes.add(note);
    _analytics.notesAddedEvent();
  }
  // The note is stored by now, so the caller gets it even if the repository is gone.
  co_return note;
}

QCoro::Task<> NotesRepository::updateNote(qint64 noteId, QString text) {
  const std::weak_ptr<const bool> alive = _alive;
  auto updating = _ds->updateNote(noteId, std::move(text), nowMs());
  co_await std::move(updating);
  if (!alive.expired()) _analytics.notesUpdatedEvent();
}

QCoro::Task<> NotesRepository::deleteNote(qint64 noteId) {
  const std::weak_ptr<const bool> alive = _alive;
  auto deleting = _ds->deleteNote(noteId);
  co_await std::move(deleting);
  if (!alive.expired()) _analytics.notesDeletedEvent();
}

QCoro::Task<std::vector<NoteEntity>> NotesRepository::getNotesByParticipantId(qint64 participantId,
                                                                              int offset) {
  // The task is handed on without a wait here, so no member is used after the call and no check is
  // needed.
  return _ds->getNotesByParticipantId(QString::number(participantId), offset, kPageSize);
}

void NotesRepository::dispose() {
  _createdNotes.dispose();
}

}  // namespace lumra::features
