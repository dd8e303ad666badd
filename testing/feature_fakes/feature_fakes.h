#pragma once

// Recording stand-ins for the feature repositories that the palette's commands call (notes,
// reminders, mute settings, people), for tests and the screenshots program.

#include <optional>
#include <utility>
#include <vector>

#include "core/errors.h"
#include "features/notes/notes_repository.h"
#include "features/notifications/notification_settings_writer.h"
#include "features/participants/participants_repository.h"
#include "features/reminders/reminders_repository.h"

namespace lumra::testing {

class FakeNotes final : public features::NotesRepository {
 public:
  QCoro::Task<features::NoteEntity> createNote(qint64 participantId, QString text) override {
    created.emplace_back(participantId, text);
    features::NoteEntity note;
    note.id = static_cast<qint64>(created.size());
    note.participantId = QString::number(participantId);
    note.content = text;
    co_return note;
  }
  std::vector<std::pair<qint64, QString>> created;
};

// Fails every call with `failure` while it is set.
class FakeReminders final : public features::RemindersRepository {
 public:
  QCoro::Task<> addReminder(features::AddReminderDTO reminder) override {
    if (failure) throw core::Error(failure->toStdString());
    added.push_back(std::move(reminder));
    co_return;
  }
  std::optional<QString> failure;
  std::vector<features::AddReminderDTO> added;
};

class FakeNotificationFilter final : public features::NotificationSettingsWriter {
 public:
  QCoro::Task<> updateNotificationSettings(core::DialogNotificationSettings settings) override {
    updates.push_back(std::move(settings));
    co_return;
  }
  std::vector<core::DialogNotificationSettings> updates;
};

class FakeParticipants final : public features::ParticipantsRepository {
 public:
  ParticipantsNotifier& participants() override { return notifier; }
  ParticipantsNotifier notifier;
};

}  // namespace lumra::testing
