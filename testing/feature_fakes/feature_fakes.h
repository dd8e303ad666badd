/*
 * Replaces stores and repositories with objects that keep their data in plain vectors and maps,
 * which tests fill and read directly through public fields. None of the coroutines awaits
 * anything, so each runs to its end during the call and its effects show as soon as the call
 * returns. The reminders and participants answer from what was put in before, while the notes and
 * notification fakes record calls or drop them.
 */
#pragma once

// Recording stand-ins for what the palette's commands call (the notes' and reminders' stores,
// mute settings, people), for tests and the screenshots program.

#include <algorithm>
#include <functional>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/errors.h"
#include "features/notes/notes_ds.h"
#include "features/notifications/notification_filter_ds.h"
#include "features/notifications/notification_settings_writer.h"
#include "features/participants/participants_repository.h"
#include "features/reminders/reminders_ds.h"

namespace lumra::testing {

// Records the notes it is asked to create.
class FakeNotesDs final : public features::NotesDs {
 public:
  // The id is the number of notes recorded so far, this one included: the first note gets 1, the
  // second 2. Both timestamps are `nowMs`.
  QCoro::Task<features::NoteEntity> createNote(QString participantId, QString content,
                                               qint64 nowMs) override {
    created.emplace_back(participantId, content);
    co_return features::NoteEntity{.id = static_cast<qint64>(created.size()),
                                   .participantId = participantId,
                                   .content = content,
                                   .createdAt = QDateTime::fromMSecsSinceEpoch(nowMs),
                                   .updatedAt = QDateTime::fromMSecsSinceEpoch(nowMs)};
  }
  QCoro::Task<> updateNote(qint64, QString, qint64) override { co_return; }
  QCoro::Task<> deleteNote(qint64) override { co_return; }
  // Answers with no notes even after `createNote`; tests look in `created` instead.
  QCoro::Task<std::vector<features::NoteEntity>> getNotesByParticipantId(QString, int,
                                                                         int) override {
    co_return std::vector<features::NoteEntity>{};
  }
  // (participant id, content) of every note created.
  std::vector<std::pair<QString, QString>> created;
};

// Keeps the reminders added in memory; fails every add with `failure` while it is set.
class FakeRemindersDs final : public features::RemindersDs {
 public:
  // Sorts a copy, latest date first, and leaves `stored` in the order of adding. The sort is
  // stable, so reminders with equal dates keep that order.
  QCoro::Task<std::vector<features::ReminderEntity>> getAllReminders() override {
    auto all = stored;
    std::ranges::stable_sort(all, std::greater{}, &features::ReminderEntity::date);
    co_return all;
  }
  QCoro::Task<features::ReminderEntity> addReminder(features::AddReminderDTO reminder) override {
    // Thrown before anything is recorded, so a failed add leaves `added` and `stored` as they were
    // and uses up no id.
    if (failure) throw core::Error(failure->toStdString());
    added.push_back(reminder);
    // Ids count `added`, which deletions do not shorten, so a deleted id is not given out again:
    // after adding three and deleting number 2, the next reminder gets 4.
    stored.push_back({.id = static_cast<qint64>(added.size()),
                      .participantId = reminder.participantId,
                      .text = reminder.text,
                      .date = reminder.date});
    co_return stored.back();
  }
  QCoro::Task<> markReminderAsDone(qint64 id) override {
    find(id).isDone = true;
    co_return;
  }
  QCoro::Task<> deleteReminder(qint64 id) override {
    // Called for its exception alone: without it, deleting an unknown id would pass silently, as
    // erase_if simply finds nothing.
    find(id);
    std::erase_if(stored, [id](const auto& r) { return r.id == id; });
    co_return;
  }
  QCoro::Task<features::ReminderEntity> updateReminder(qint64 id, QString text) override {
    auto& reminder = find(id);
    reminder.text = text;
    co_return reminder;
  }

  std::optional<QString> failure;
  std::vector<features::AddReminderDTO> added;
  std::vector<features::ReminderEntity> stored;

 private:
  // Throws NotFoundError for an unknown id, which is how marking, deleting and updating report
  // one. The reference points into `stored` and must not be used after a reminder is added or
  // removed.
  features::ReminderEntity& find(qint64 id) {
    const auto it = std::ranges::find(stored, id, &features::ReminderEntity::id);
    if (it == stored.end()) throw core::NotFoundError("Reminder not found");
    return *it;
  }
};

// Mute settings kept in memory only.
class MemoryNotificationFilterDs final : public features::NotificationFilterDs {
 public:
  // The list is empty at each call, since `updateNotificationSettingsList` drops what it is given.
  QCoro::Task<std::vector<core::DialogNotificationSettings>> getAllNotificationSettings()
      override {
    co_return std::vector<core::DialogNotificationSettings>{};
  }
  QCoro::Task<> updateNotificationSettingsList(std::vector<core::DialogNotificationSettings>)
      override {
    co_return;
  }
};

// Keeps the settings updates in the order they came, repeated ones included, but of the focused
// dialog just the latest value; nullopt clears it.
class FakeNotificationFilter final : public features::NotificationSettingsWriter {
 public:
  QCoro::Task<> updateNotificationSettings(core::DialogNotificationSettings settings) override {
    updates.push_back(std::move(settings));
    co_return;
  }
  void setFocusedDialogId(std::optional<core::UnifiedObjectId> dialogId) override {
    focusedDialogId = std::move(dialogId);
  }
  std::vector<core::DialogNotificationSettings> updates;
  std::optional<core::UnifiedObjectId> focusedDialogId;
};

// Every new account becomes a new person, named as its messenger shows it; only a person added
// without accounts (as from the address book) takes an account that shares one of its phones.
class FakeParticipants final : public features::ParticipantsRepository {
 public:
  ParticipantsNotifier& participants() override { return notifier; }
  QCoro::Task<> fetchParticipants() override { co_return; }
  QCoro::Task<core::ParticipantEntity> fetchParticipantByMessengerParticipant(
      core::UnifiedObjectId account, QString displayName, QStringList phones,
      QStringList emailAddresses) override {
    // An account seen before gets its person back unchanged: the name, phones and addresses passed
    // this time are ignored.
    if (const auto id = getParticipantIdByMessengerParticipantId(account))
      co_return *notifier.value(*id);
    for (const auto id : unclaimed) {
      auto person = *notifier.value(id);
      // Phones match as exact strings, so "+1 555" and "+1555" differ. An account without phones
      // matches nobody here and goes on to become a new person.
      if (std::ranges::none_of(phones,
                               [&](const auto& phone) { return person.phones.contains(phone); }))
        continue;
      // Erasing from the list being walked works because the function returns before the loop
      // takes another step. It also keeps a second account with the same phone from joining this
      // person.
      std::erase(unclaimed, id);
      person.messengerParticipantIds.push_back(account);
      accounts.emplace(account, id);
      notifier.addById(id, person);
      co_return person;
    }
    // Numbered by the accounts known before this one: with two on record, the new person gets id
    // 3. People from `addPerson` bring their own ids, which are not checked against this count, so
    // tests must pick ones that stay apart from it.
    core::ParticipantEntity person{.id = static_cast<qint64>(accounts.size()) + 1,
                                   .messengerParticipantIds = {account},
                                   .displayName = displayName,
                                   .phones = phones,
                                   .emails = emailAddresses};
    accounts.emplace(account, person.id);
    notifier.addById(person.id, person);
    co_return person;
  }
  // Just looks the account up: unlike the fetch above, it neither creates a person nor claims one
  // by phone.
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
    // Works on a copy, so the changes reach the notifier through `addById` below.
    auto person = notifier.value(participantId);
    if (!person) co_return;
    person->displayName = displayName;
    // Without a new photo or location the old one stays, whereas the name is replaced at each
    // call. An unknown person is left out without an error.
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

  // A person with no messenger account yet, found by its phones.
  void addPerson(core::ParticipantEntity person) {
    unclaimed.push_back(person.id);
    notifier.addById(person.id, std::move(person));
  }

  ParticipantsNotifier notifier;
  // The person each account belongs to; several accounts may lead to one person.
  std::unordered_map<core::UnifiedObjectId, qint64> accounts;
  // Ids of people from `addPerson` that no account has claimed, in the order added; the first with
  // a matching phone wins.
  std::vector<qint64> unclaimed;
};

}  // namespace lumra::testing
