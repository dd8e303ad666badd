/*
 * Turns chats of the seed into a running fake messenger and links it to whichever app stores it
 * was given. Chats are added before init(), which starts the base module and then ties each chat's
 * mute to the app's settings. dialogsOnInit and _seed grow together, and the mute code pairs them
 * by index, so a chat must go into both. dispose() drops the mute links, and a later init() makes
 * them anew without reporting the seed's mute again.
 */
#include "testing/seeded_modules/seeded_chat_module.h"

#include "core/utils/utils.h"
#include "testing/seeded_modules/seeded_group_dialog_entity.h"

namespace lumra::testing {

namespace {

// Three to six people of a group, the same for the same chat.
QStringList membersOf(const QString& chatId) {
  static const QStringList kPeople = {"Olaf Nilsen", "Yuki Sato",   "Mia Torres", "Jonas Keller",
                                      "Priya Shah",  "Lena Vogel",  "Tom Reed",   "Sara Lind",
                                      "Nora Haddad", "Felix Berg"};
  // The remainder is taken while the hash is still unsigned, so the number is never negative and
  // fits an int.
  const auto seed = static_cast<int>(qHash(chatId) % 1000);
  QStringList members;
  // A step of 3 through ten names repeats none within six picks. With seed 7 the count is 3 + 3 =
  // 6 and the indexes are 7, 0, 3, 6, 9 and 2.
  for (int i = 0, count = 3 + seed % 4; i < count; ++i)
    members.push_back(kPeople[(seed + 3 * i) % kPeople.size()]);
  members.removeDuplicates();
  return members;
}

}  // namespace

SeededChatModule::SeededChatModule(core::MessengerId messengerId,
                                   const SeededModuleServices& services)
    : FakeChatModule(messengerId, true,
                     services.muteSettings ? &services.muteSettings->settings() : nullptr),
      _services(services) {
  // Telegram keeps its scheduled messages in Telegram.
  if (messengerId != core::MessengerId::telegram) sharedSendLater = services.localSendLater;
  // The hook is set only with a directory at hand, which is why seedPeople() may use the pointer
  // unchecked.
  if (_services.people) {
    participantsOnInit = [this](FakeParticipantsRepository& repository) {
      return seedPeople(repository);
    };
  }
}

void SeededChatModule::reserveSeed(std::size_t count) {
  dialogsOnInit.reserve(count);
  _seed.reserve(count);
}

void SeededChatModule::addSeedDialog(const SeedDialog& entry, const QDateTime& now) {
  auto dialog = entry.group ? groupDialog(entry) : makeDialog(entry.id, entry.title);
  // Ages become seconds before now: 7 minutes ago is now minus 420 seconds.
  dialog->setLastMessagePreview(std::make_shared<core::LastMessagePreview>(
      id("m" + entry.id), now.addSecs(-60LL * entry.minutesAgo), entry.preview));
  dialog->setUnreadCount(entry.unread);
  // With app-wide mute settings nothing is written here; keepMuteInStep() reports the mute after
  // the start instead.
  if (!_services.muteSettings && entry.muted) {
    notificationSettings().addById(
        dialog->id(), core::DialogNotificationSettings{.dialogId = dialog->id(), .muted = true});
  }
  // The id takes the length of the module's whole list, not of this chat's, so ids stay unique
  // across chats: scheduled-0, scheduled-1 and so on.
  for (const auto& scheduled : entry.scheduled) {
    sendLaterOnInit.push_back(core::SendLaterMessageEntity{
        .messageId = id("scheduled-" + QString::number(sendLaterOnInit.size())),
        .dialogId = dialog->id(),
        .messageText = scheduled.text,
        .sendDate = now.addSecs(60LL * scheduled.minutesFromNow),
        .status = scheduled.status,
        .type = scheduled.type,
    });
  }
  // The dialog is moved away last, since the lines above still read its id.
  dialogsOnInit.push_back(std::move(dialog));
  _seed.push_back(
      {.id = entry.id, .title = entry.title, .group = entry.group, .muted = entry.muted});
}

SeededChatModule::DialogPtr SeededChatModule::groupDialog(const SeedDialog& entry) {
  const auto dialogId = id(entry.id);
  return std::make_shared<SeededGroupDialogEntity>(
      core::DialogFields{
          .messengerId = entry.messenger,
          .id = dialogId,
          .dialogType = core::DialogType::group,
          .primaryInfo = std::make_shared<core::DefaultDialogPrimaryInfo>(entry.title, true),
      },
      notificationSettings()[dialogId], _services.groups);
}

// The mute links come after the base start has finished, so a start that throws leaves them as
// they were.
QCoro::Task<> SeededChatModule::init() {
  auto start = FakeChatModule::init();
  co_await std::move(start);
  keepMuteInStep();
}

QCoro::Task<> SeededChatModule::seedPeople(FakeParticipantsRepository& repository) {
  auto& people = *_services.people;
  for (const auto& chat : _seed) {
    const auto dialogId = id(chat.id);
    if (!chat.group) {
      // The chat's partner: an account of its own in the messenger.
      const auto account = id("person-" + chat.id);
      // A title beginning with a plus sign is taken as the partner's phone number; any other title
      // gives no number.
      const QStringList phones =
          chat.title.startsWith('+') ? QStringList{chat.title} : QStringList{};
      const auto person =
          co_await people.fetchParticipantByMessengerParticipant(account, chat.title, phones);
      // Three lookups are filled for one partner: chat to person, account to person, and account
      // back to chat.
      repository.personByPersonalDialog[dialogId.value()] = person.id;
      repository.personByAccount[account.value()] = person.id;
      repository.personalDialogByAccount.insert_or_assign(account.value(), dialogId);
      continue;
    }
    auto& members = repository.participantIdsByDialog[dialogId.value()];
    // A member's account id depends on the name alone, so someone picked for two groups is the
    // same account in both.
    for (const auto& name : membersOf(chat.id)) {
      const auto person =
          co_await people.fetchParticipantByMessengerParticipant(id("person-" + name), name, {});
      members.push_back(person.id);
    }
  }
}

void SeededChatModule::keepMuteInStep() {
  if (!_services.muteSettings) return;
  // Old links go first, or a second start would leave each chat following twice.
  _muteFollowers.clear();
  for (std::size_t i = 0; i < dialogsOnInit.size(); ++i) {
    const auto& dialog = dialogsOnInit[i];
    // The messenger's own state, reported once; after that it follows the app.
    if (!_muteReported) {
      // Unmuted chats are reported too, with muted set to false.
      dialog->setNativeMuted(_seed[i].muted, std::nullopt);
      _services.muteSettings->updateNotificationSettingsByNative(
          core::DialogNotificationSettings{.dialogId = dialog->id(), .muted = _seed[i].muted});
    }
    // The listener holds the dialog by shared pointer, keeping it alive until the link is cleared.
    // Empty settings leave the chat's mute unchanged.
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

namespace lumra::testing {

// An iMessage identifier that is neither a phone number nor an e-mail address still goes to the
// base check.
QCoro::Task<bool> SeededChatModule::userIdentificatorIsValid(QString identifier) {
  if (messengerId() == core::MessengerId::imessage &&
      (core::Utils::isPhoneNumber(identifier) || core::Utils::isEmail(identifier)))
    co_return true;
  co_return co_await FakeChatModule::userIdentificatorIsValid(std::move(identifier));
}

}  // namespace lumra::testing
