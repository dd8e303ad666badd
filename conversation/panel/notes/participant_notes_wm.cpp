/*
 * Merges two sources into one list held by the controller: notes arriving page by page, and
 * reminders loaded as a whole. init() connects the page loader and both subscriptions, then starts
 * the first reminder load; pages load when the controller asks for them. Both loads are coroutines
 * that may resume after this object is gone, so they carry a weak reference to _alive, which
 * dispose() expires.
 */
#include "conversation/panel/notes/participant_notes_wm.h"

#include <algorithm>

#include "core/errors.h"
#include "core/fire_and_forget.h"

namespace lumra::conversation {

namespace {

// The sort is stable, so entries with equal dates keep their relative order and do not swap places
// on each reload.
std::vector<NoteItem> sortedNewestFirst(std::vector<NoteItem> items) {
  std::ranges::stable_sort(items, [](const NoteItem& a, const NoteItem& b) {
    return noteItemDate(a) > noteItemDate(b);
  });
  return items;
}

bool isNote(const NoteItem& item, qint64 noteId) {
  const auto* note = std::get_if<NoteItemNote>(&item);
  return note && note->note.id == noteId;
}

}  // namespace

ParticipantNotesWm::ParticipantNotesWm(features::NotesRepository& notes,
                                       features::RemindersRepository& reminders,
                                       qint64 participantId)
    : _notes(notes), _reminders(reminders), _participantId(participantId) {}

ParticipantNotesWm::~ParticipantNotesWm() {
  dispose();
}

void ParticipantNotesWm::init() {
  _controller.setPageLoader([this](int offset) {
    core::fireAndForget(_loadNotesPage(this, _alive, offset), "ParticipantNotesWm._loadNotesPage");
  });
  _createdNotes = _notes.createdNotes().listen(
      [this](const features::NoteEntity& note) { _onNoteCreated(note); });
  _reminderChanges = _reminders.reminderChanges().listen(
      [this](qint64 participantId) { _onReminderListUpdated(participantId); });
  refreshReminders();
}

void ParticipantNotesWm::dispose() {
  // A second call does nothing, which lets an owner dispose early and the destructor call this
  // again.
  if (!_alive) return;
  // Expiring the token first makes every suspended load return without touching this object when
  // it resumes.
  _alive.reset();
  _createdNotes.cancel();
  _reminderChanges.cancel();
  _controller.dispose();
}

// Static, with self passed explicitly, because self may dangle after the await; the token must be
// checked before each use of it from then on.
QCoro::Task<> ParticipantNotesWm::_loadNotesPage(ParticipantNotesWm* self,
                                                 std::weak_ptr<const bool> alive, int offset) {
  std::vector<features::NoteEntity> notes;
  try {
    notes = co_await self->_notes.getNotesByParticipantId(self->_participantId, offset);
  } catch (...) {
    if (!alive.expired()) self->_controller.setError(std::current_exception());
    co_return;
  }
  if (alive.expired()) co_return;
  // A full page suggests more to come. With a page size of 20, 20 notes at offset 40 give the next
  // key 60, while 13 notes end the paging.
  const bool full = std::ssize(notes) == features::NotesRepository::kPageSize;
  // Read after the await, so notes and reminders that joined during the load are kept.
  auto items = self->_controller.items();
  for (auto& note : notes) items.push_back(NoteItemNote{std::move(note)});
  self->_controller.replace(
      sortedNewestFirst(std::move(items)),
      full ? std::optional(offset + features::NotesRepository::kPageSize) : std::nullopt);
}

void ParticipantNotesWm::refreshReminders() {
  core::fireAndForget(_updateReminders(this, _alive), "ParticipantNotesWm._updateReminders");
}

QCoro::Task<> ParticipantNotesWm::_updateReminders(ParticipantNotesWm* self,
                                                   std::weak_ptr<const bool> alive) {
  auto reminders = co_await self->_reminders.getRemindersByParticipantId(self->_participantId);
  if (alive.expired()) co_return;
  auto items = self->_controller.items();
  // Reminders are replaced as a set, so deleted ones vanish and changed dates take effect, while
  // loaded notes stay.
  std::erase_if(
      items, [](const NoteItem& item) { return std::holds_alternative<NoteItemReminder>(item); });
  for (auto& reminder : reminders) items.push_back(NoteItemReminder{std::move(reminder)});
  self->_controller.setItems(sortedNewestFirst(std::move(items)));
}

void ParticipantNotesWm::_onNoteCreated(const features::NoteEntity& note) {
  if (features::participantNumber(note.participantId) != _participantId) return;
  auto items = _controller.items();
  items.insert(items.begin(), NoteItemNote{note});
  _controller.setItems(std::move(items));
}

void ParticipantNotesWm::_onReminderListUpdated(qint64 participantId) {
  if (participantId == _participantId) refreshReminders();
}

QCoro::Task<> ParticipantNotesWm::createNote(QString text) {
  // Nothing of this object is used after the await, so the store may finish once the owner is
  // gone.
  co_await _notes.createNote(_participantId, std::move(text));
}

QCoro::Task<> ParticipantNotesWm::updateNote(qint64 noteId, QString text) {
  auto items = _controller.items();
  const auto it =
      std::ranges::find_if(items, [noteId](const auto& i) { return isNote(i, noteId); });
  if (it == items.end()) throw core::NotFoundError("Note not found");
  // Copied rather than moved, because the same text is still needed for the store below.
  std::get<NoteItemNote>(*it).note.content = text;
  _controller.setItems(std::move(items));
  co_await _notes.updateNote(noteId, std::move(text));
}

// Taken by value: the list update below can lead to the removal of the tile whose callback
// supplied the note, while the id is still needed afterwards.
QCoro::Task<> ParticipantNotesWm::deleteNote(features::NoteEntity note) {
  auto items = _controller.items();
  std::erase_if(items, [id = note.id](const NoteItem& item) { return isNote(item, id); });
  _controller.setItems(std::move(items));
  co_await _notes.deleteNote(note.id);
}

}  // namespace lumra::conversation
