#pragma once

// Recording stand-ins for the feature repositories that the palette's commands call (notes,
// reminders, mute settings, people), for tests and the screenshots program.

#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/errors.h"
#include "features/notes/notes_repository.h"
#include "features/notifications/notification_filter_repository.h"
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

class FakeNotificationFilter final : public features::NotificationFilterRepository {
 public:
  QCoro::Task<> updateNotificationSettings(core::DialogNotificationSettings settings) override {
    updates.push_back(std::move(settings));
    co_return;
  }
  std::vector<core::DialogNotificationSettings> updates;
};

// Every new account becomes a new person, named as its messenger shows it; nothing merges.
class FakeParticipants final : public features::ParticipantsRepository {
 public:
  ParticipantsNotifier& participants() override { return notifier; }
  QCoro::Task<> fetchParticipants() override { co_return; }
  QCoro::Task<core::ParticipantEntity> fetchParticipantByMessengerParticipant(
      core::UnifiedObjectId account, QString displayName, QStringList phones,
      QStringList emailAddresses) override {
    if (const auto id = getParticipantIdByMessengerParticipantId(account))
      co_return *notifier.value(*id);
    core::ParticipantEntity person{.id = static_cast<qint64>(accounts.size()) + 1,
                                   .messengerParticipantIds = {account},
                                   .displayName = displayName,
                                   .phones = phones,
                                   .emails = emailAddresses};
    accounts.emplace(account, person.id);
    notifier.addById(person.id, person);
    co_return person;
  }
  QCoro::Task<std::optional<core::ParticipantEntity>> getSavedParticipant(
      core::UnifiedObjectId account) override {
    if (const auto id = getParticipantIdByMessengerParticipantId(account))
      co_return notifier.value(*id);
    co_return std::nullopt;
  }
  std::optional<qint64> getParticipantIdByMessengerParticipantId(
      const core::UnifiedObjectId& account) const override {
    const auto it = accounts.find(account);
    if (it == accounts.end()) return std::nullopt;
    return it->second;
  }
  QCoro::Task<> updateParticipantPrimaryInfo(qint64 participantId, QString displayName,
                                             std::optional<QString> photoLocalUrl,
                                             features::PrimaryInfoOptions options) override {
    auto person = notifier.value(participantId);
    if (!person) co_return;
    person->displayName = displayName;
    if (photoLocalUrl) person->photoLocalUrl = photoLocalUrl;
    if (options.location) person->location = *options.location;
    notifier.addById(participantId, *person);
  }
  QCoro::Task<> updateParticipantSecondaryInfo(qint64 participantId, QString bio) override {
    auto person = notifier.value(participantId);
    if (!person) co_return;
    person->bio = bio;
    notifier.addById(participantId, *person);
  }

  ParticipantsNotifier notifier;
  std::unordered_map<core::UnifiedObjectId, qint64> accounts;
};

}  // namespace lumra::testing
