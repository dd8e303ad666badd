#pragma once

// A chat module for tests: one scripted messenger that keeps the contracts' real behaviour
// (status changes, a new dialogs repository on every start, dialog lists published as new
// list objects, new-message callbacks, scheduled messages in their holders) and lets a test
// script what the messenger would do: which dialogs it has, whether a start, a send, a read
// mark or a search fails, who the person of a personal dialog is. Everything answers at once;
// calls of the module itself are recorded in `calls`.

#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "core/chat_module/chat_module.h"
#include "core/completer.h"
#include "core/dialogs/unified_dialog_entity.h"
#include "core/update_notifier.h"
#include "testing/fake_chat_module/fake_object_id.h"
#include "testing/fake_chat_module/fake_repositories.h"

namespace lumra::testing {

class FakeChatModule : public core::ChatModule<core::UnifiedDialogEntity> {
 public:
  using DialogPtr = std::shared_ptr<core::UnifiedDialogEntity>;

  using NotificationSettings =
      core::UpdateNotifier<core::UnifiedObjectId, core::DialogNotificationSettings>;

  // The dialogs' mute holders are in `notificationSettings` when given (the app's mute
  // settings), else in the module.
  explicit FakeChatModule(core::MessengerId messengerId, bool hasSendLater = true,
                          NotificationSettings* notificationSettings = nullptr);

  // What the next start does: fail (status left initing), or end in this status.
  bool failInit = false;
  core::ChatModuleStatus statusAfterInit = core::ChatModuleStatus::ready;
  // The list every start publishes in its new dialogs repository.
  FakeDialogsRepository::DialogList dialogsOnInit;
  // The scheduled messages every start holds, per dialog.
  std::vector<core::SendLaterMessageEntity> sendLaterOnInit;
  // Fills every start's new participants repository before the start ends.
  std::function<QCoro::Task<>(FakeParticipantsRepository&)> participantsOnInit;
  QStringList validIdentifiers;
  // A check of one of these identifiers fails.
  QStringList failingIdentifiers;
  // A check of one of these identifiers waits until `releaseHeldIdentifier` of it.
  QStringList heldIdentifiers;
  void releaseHeldIdentifier(const QString& identifier) { _heldIdentifiers[identifier].complete(); }
  // Every identifier whose check has answered, in order.
  QStringList checkedIdentifiers;
  // Every chat created joins the list first, as "created-" + its number from 1.
  struct CreatedChat {
    std::optional<QString> title;
    QString text;
    std::vector<core::UnifiedObjectId> participantIds;
    QStringList identifiers;
  };
  std::vector<CreatedChat> created;
  // The message every createChat fails with while set.
  std::optional<QString> failCreateChat;
  // While set, createChat ends with an unknown outcome.
  bool unconfirmCreateChat = false;
  QStringList calls;
  // A send-later store shared with other modules (the app's local one), offered in place of
  // the module's own.
  core::SendLaterRepository* sharedSendLater = nullptr;

  // An id of this module's messenger.
  core::UnifiedObjectId id(const QString& native) const { return fakeId(_messengerId, native); }
  // A dialog of this messenger, with its mute holder in this module.
  DialogPtr makeDialog(const QString& native, std::optional<QString> title,
                       core::DialogType type = core::DialogType::user,
                       std::optional<int> score = std::nullopt);
  NotificationSettings& notificationSettings() { return _notificationSettings; }

  // The repositories of the latest start (null before the first).
  FakeDialogsRepository* dialogs() const { return _dialogs.get(); }
  FakeParticipantsRepository* participants() const { return _participants.get(); }
  FakeSendLaterRepository* sendLater() const { return _sendLater.get(); }

  core::MessengerId messengerId() const override { return _messengerId; }
  core::DialogsRepository<core::UnifiedDialogEntity>* dialogsRepository() const override {
    return _dialogs.get();
  }
  core::MessengerParticipantsRepository* participantsRepository() const override {
    return _participants.get();
  }
  core::SendLaterRepository* sendLaterRepository() const override {
    return sharedSendLater ? sharedSendLater : _sendLater.get();
  }

  QCoro::Task<> init() override;
  void registerMappers() override;
  QCoro::Task<core::UnifiedObjectId> createChat(std::optional<QString> title, QString text,
                                                std::vector<core::UnifiedObjectId> participantIds,
                                                QStringList identifiers) override;
  QCoro::Task<bool> userIdentificatorIsValid(QString identifier) override;
  QCoro::Task<> checkConnection() override;
  QCoro::Task<> onAppWillClose() override;
  QCoro::Task<> sendFcmToken(QString token) override;
  QCoro::Task<> logout() override;
  void dispose() override;

 private:
  core::MessengerId _messengerId;
  bool _hasSendLater;
  NotificationSettings _ownNotificationSettings;
  NotificationSettings& _notificationSettings;
  std::unique_ptr<FakeDialogsRepository> _dialogs;
  std::unique_ptr<FakeParticipantsRepository> _participants;
  std::unique_ptr<FakeSendLaterRepository> _sendLater;
  std::map<QString, core::Completer<>> _heldIdentifiers;
};

}  // namespace lumra::testing
