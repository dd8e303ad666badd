#pragma once

#include <QDateTime>
#include <variant>

#include "features/notes/note_entity.h"
#include "features/reminders/reminder_entity.h"

namespace lumra::conversation {

struct NoteItemNote {
  features::NoteEntity note;
  bool operator==(const NoteItemNote&) const = default;
};

struct NoteItemReminder {
  features::ReminderEntity reminder;
  bool operator==(const NoteItemReminder&) const = default;
};

// One entry of a person's notes list: a note or one of the person's reminders.
using NoteItem = std::variant<NoteItemNote, NoteItemReminder>;

// A note's created time or a reminder's due date: what the list is sorted by.
inline QDateTime noteItemDate(const NoteItem& item) {
  return std::visit(
      [](const auto& entry) {
        if constexpr (std::is_same_v<std::decay_t<decltype(entry)>, NoteItemNote>)
          return entry.note.createdAt;
        else
          return entry.reminder.date;
      },
      item);
}

}  // namespace lumra::conversation
