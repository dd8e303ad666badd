#pragma once

#include <QCoroTask>
#include <memory>

#include "conversation/panel/notes/note_item.h"
#include "core/paging_controller.h"
#include "features/notes/notes_repository.h"
#include "features/reminders/reminders_repository.h"

namespace lumra::conversation {

// A person's notes, paged newest first, with all of the person's reminders among them by date.
// Notes created anywhere for the person join at the top; reminder changes reload the reminders.
// GUI thread only.
class ParticipantNotesWm {
 public:
  using Controller = core::PagingController<int, NoteItem>;

  ParticipantNotesWm(features::NotesRepository& notes, features::RemindersRepository& reminders,
                     qint64 participantId);
  ~ParticipantNotesWm();

  void init();
  void dispose();

  qint64 participantId() const { return _participantId; }
  Controller& controller() { return _controller; }

  // Stores a note with `text` (already trimmed and not empty).
  QCoro::Task<> createNote(QString text);
  // Shows the new text at once, then stores it. The note is found by id: an index could have
  // moved under a tile since it was drawn. Fails before storing when the list lacks the note.
  QCoro::Task<> updateNote(qint64 noteId, QString text);
  QCoro::Task<> deleteNote(features::NoteEntity note);

 private:
  static QCoro::Task<> _loadNotesPage(ParticipantNotesWm* self, std::weak_ptr<const bool> alive,
                                      int offset);
  static QCoro::Task<> _updateReminders(ParticipantNotesWm* self, std::weak_ptr<const bool> alive);
  void _onNoteCreated(const features::NoteEntity& note);
  void _onReminderListUpdated(qint64 participantId);
  void refreshReminders();

  features::NotesRepository& _notes;
  features::RemindersRepository& _reminders;
  qint64 _participantId;
  Controller _controller{0};
  core::Subscription _createdNotes;
  core::Subscription _reminderChanges;
  std::shared_ptr<const bool> _alive = std::make_shared<const bool>(true);
};

}  // namespace lumra::conversation
