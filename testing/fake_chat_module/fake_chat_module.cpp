/*
 * Plays a messenger from values that a test sets beforehand: each start builds fresh repositories
 * from them, and createChat publishes its new dialog into the current one. Most calls are logged
 * before they can fail, so a test also sees failed attempts. Dialog ids and mapper registration
 * both follow the messenger id given at construction.
 */
#include "testing/fake_chat_module/fake_chat_module.h"

#include "core/errors.h"
#include "core/ids/unified_object_id_mapper.h"

namespace lumra::testing {

using core::MessengerId;

// Turns the runtime messenger id into the template argument of FakeObjectId; a value outside the
// listed cases also ends as unknown.
core::UnifiedObjectId fakeId(MessengerId messengerId, const QString& native) {
  switch (messengerId) {
    case MessengerId::imessage:
      return FakeObjectId<MessengerId::imessage>(native);
    case MessengerId::whatsapp:
      return FakeObjectId<MessengerId::whatsapp>(native);
    case MessengerId::telegram:
      return FakeObjectId<MessengerId::telegram>(native);
    case MessengerId::unknown:
      break;
  }
  return FakeObjectId<MessengerId::unknown>(native);
}

// The reference binds either to the caller's settings, which must then outlive the module, or to
// the module's own, declared earlier so that they exist first.
FakeChatModule::FakeChatModule(MessengerId messengerId, bool hasSendLater,
                               NotificationSettings* notificationSettings)
    : _messengerId(messengerId),
      _hasSendLater(hasSendLater),
      _notificationSettings(notificationSettings ? *notificationSettings
                                                 : _ownNotificationSettings) {}

FakeChatModule::DialogPtr FakeChatModule::makeDialog(const QString& native,
                                                     std::optional<QString> title,
                                                     core::DialogType type,
                                                     std::optional<int> score) {
  const auto dialogId = id(native);
  auto dialog = std::make_shared<core::UnifiedDialogEntity>(
      core::DialogFields{
          .messengerId = _messengerId,
          .id = dialogId,
          .dialogType = type,
          .primaryInfo = std::make_shared<core::DefaultDialogPrimaryInfo>(
              std::move(title), type == core::DialogType::group),
      },
      _notificationSettings[dialogId]);
  dialog->setScore(score);
  return dialog;
}

// The final status is set last, after the participants are filled, so whoever sees it finds the
// repositories complete. A restart destroys the previous repositories, so pointers taken from the
// accessors before it dangle.
QCoro::Task<> FakeChatModule::init() {
  calls.push_back("init");
  status().set(core::ChatModuleStatus::initing);
  // Thrown before any repository is replaced: those of an earlier start remain, and the status
  // stays at initing.
  if (failInit) throw core::Error("Start failed");
  _dialogs = std::make_unique<FakeDialogsRepository>();
  _dialogs->setDialogs(dialogsOnInit);
  _participants = std::make_unique<FakeParticipantsRepository>();
  if (_hasSendLater) {
    _sendLater = std::make_unique<FakeSendLaterRepository>();
    for (const auto& message : sendLaterOnInit) {
      // Reads the dialog's list, appends and stores it again, so messages sharing a dialog
      // accumulate: the first stores one entry, the second stores two.
      auto messages = _sendLater->sendLaterMessages().value(message.dialogId).value_or(
          std::vector<core::SendLaterMessageEntity>{});
      messages.push_back(message);
      _sendLater->sendLaterMessages().addById(message.dialogId, std::move(messages));
    }
  }
  if (participantsOnInit) co_await participantsOnInit(*_participants);
  status().set(statusAfterInit);
}

// Each case registers the type that fakeId returns for the same messenger, so the two switches
// must change together.
void FakeChatModule::registerMappers() {
  calls.push_back("registerMappers");
  switch (_messengerId) {
    case MessengerId::imessage:
      return core::UnifiedObjectIdMapper::registerKind<FakeObjectId<MessengerId::imessage>>();
    case MessengerId::whatsapp:
      return core::UnifiedObjectIdMapper::registerKind<FakeObjectId<MessengerId::whatsapp>>();
    case MessengerId::telegram:
      return core::UnifiedObjectIdMapper::registerKind<FakeObjectId<MessengerId::telegram>>();
    case MessengerId::unknown:
      return core::UnifiedObjectIdMapper::registerKind<FakeObjectId<MessengerId::unknown>>();
  }
}

QCoro::Task<core::UnifiedObjectId> FakeChatModule::createChat(
    std::optional<QString> title, QString text, std::vector<core::UnifiedObjectId> participantIds,
    QStringList identifiers) {
  calls.push_back("createChat " + title.value_or(QString()) + ": " + text);
  // A scripted failure wins over an unconfirmed outcome when both are set; neither adds to
  // created, so failed attempts use up no number.
  if (failCreateChat) throw core::Error(failCreateChat->toStdString());
  if (unconfirmCreateChat) throw core::UnconfirmedOutcomeError("The messenger did not answer");
  // Collected before participantIds and identifiers are moved from below; the title and type still
  // need them.
  QStringList recipients = identifiers;
  for (const auto& participant : participantIds) recipients.push_back(participant.value());
  created.push_back({title, text, std::move(participantIds), std::move(identifiers)});
  // Both kinds of recipient count together: one identifier plus one participant makes 2, a group,
  // while one or none makes a user dialog.
  const auto type = recipients.size() > 1 ? core::DialogType::group : core::DialogType::user;
  // The chat is already in created, so the first one gets "created-1".
  auto dialog = makeDialog("created-" + QString::number(created.size()),
                           title.value_or(recipients.join(", ")), type);
  // Before the first start there is no list to join, yet the chat is recorded and its id returned.
  if (_dialogs) {
    FakeDialogsRepository::DialogList list{dialog};
    const auto& current = *_dialogs->dialogs().value();
    list.insert(list.end(), current.begin(), current.end());
    _dialogs->setDialogs(std::move(list));
  }
  co_return dialog->id();
}

QCoro::Task<bool> FakeChatModule::userIdentificatorIsValid(QString identifier) {
  if (heldIdentifiers.contains(identifier)) {
    // Whichever comes first, this check or releaseHeldIdentifier, creates the completer in the
    // map.
    auto released = _heldIdentifiers[identifier].wait();
    co_await released;
  }
  // Recorded after the hold but before the failure, so a waiting check is absent and a failed one
  // is present.
  checkedIdentifiers.push_back(identifier);
  if (failingIdentifiers.contains(identifier)) throw core::Error("The check failed");
  co_return validIdentifiers.contains(identifier);
}

QCoro::Task<> FakeChatModule::checkConnection() {
  calls.push_back("checkConnection");
  co_return;
}

QCoro::Task<> FakeChatModule::onAppWillClose() {
  calls.push_back("onAppWillClose");
  co_return;
}

QCoro::Task<> FakeChatModule::sendFcmToken(QString token) {
  calls.push_back("sendFcmToken " + token);
  co_return;
}

// Logs the call, then awaits the base class's logout, so this task ends only after that one.
QCoro::Task<> FakeChatModule::logout() {
  calls.push_back("logout");
  auto base = ChatModule::logout();
  co_await std::move(base);
}

void FakeChatModule::dispose() {
  calls.push_back("dispose");
  ChatModule::dispose();
}

}  // namespace lumra::testing
