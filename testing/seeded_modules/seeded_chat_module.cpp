#include "testing/seeded_modules/seeded_chat_module.h"

namespace lumra::testing {

SeededChatModule::SeededChatModule(core::MessengerId messengerId,
                                   const SeededModuleServices& services)
    : FakeChatModule(messengerId, true,
                     services.muteSettings ? &services.muteSettings->settings() : nullptr),
      _services(services) {}

void SeededChatModule::addSeedDialog(const SeedDialog& entry, const QDateTime& now) {
  auto dialog =
      makeDialog(entry.id, entry.title, entry.group ? core::DialogType::group : core::DialogType::user);
  dialog->setLastMessagePreview(std::make_shared<core::LastMessagePreview>(
      id("m" + entry.id), now.addSecs(-60LL * entry.minutesAgo), entry.preview));
  dialog->setUnreadCount(entry.unread);
  if (!_services.muteSettings && entry.muted) {
    notificationSettings().addById(
        dialog->id(), core::DialogNotificationSettings{.dialogId = dialog->id(), .muted = true});
  }
  dialogsOnInit.push_back(std::move(dialog));
  _seedMuted.push_back(entry.muted);
}

QCoro::Task<> SeededChatModule::init() {
  auto lookups = fetchPeople();
  const auto people = co_await std::move(lookups);
  auto start = FakeChatModule::init();
  co_await std::move(start);
  for (const auto& person : people) {
    participants()->personByPersonalDialog[person.dialogId.value()] = person.participantId;
    participants()->personByAccount[person.accountId.value()] = person.participantId;
    participants()->personalDialogByAccount.insert_or_assign(person.accountId.value(),
                                                            person.dialogId);
  }
  keepMuteInStep();
}

QCoro::Task<std::vector<SeededChatModule::Person>> SeededChatModule::fetchPeople() {
  std::vector<Person> people;
  if (!_services.people) co_return people;
  for (const auto& dialog : dialogsOnInit) {
    if (!dialog->isUser()) continue;
    // The chat's partner: an account of its own in the messenger.
    const auto accountId = id("user-" + dialog->id().value());
    auto lookup = _services.people->fetchParticipantByMessengerParticipant(
        accountId, dialog->primaryInfo()->title().value_or(QString()), {});
    const auto person = co_await std::move(lookup);
    people.push_back({dialog->id(), accountId, person.id});
  }
  co_return people;
}

void SeededChatModule::keepMuteInStep() {
  if (!_services.muteSettings) return;
  _muteFollowers.clear();
  for (std::size_t i = 0; i < dialogsOnInit.size(); ++i) {
    const auto& dialog = dialogsOnInit[i];
    // The messenger's own state, reported once; after that it follows the app.
    if (!_muteReported) {
      dialog->setNativeMuted(_seedMuted[i], std::nullopt);
      _services.muteSettings->updateNotificationSettingsByNative(
          core::DialogNotificationSettings{.dialogId = dialog->id(), .muted = _seedMuted[i]});
    }
    _muteFollowers.push_back(notificationSettings()[dialog->id()].listen(
        [dialog](const std::optional<core::DialogNotificationSettings>& settings) {
          if (settings) dialog->setNativeMuted(settings->muted, settings->mutedUntil);
        }));
  }
  _muteReported = true;
}

void SeededChatModule::dispose() {
  _muteFollowers.clear();
  FakeChatModule::dispose();
}

}  // namespace lumra::testing
