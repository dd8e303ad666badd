#pragma once

#include <functional>
#include <memory>

#include "core/chat_module/chat_module.h"
#include "core/chat_module/imessage_setup.h"
#include "core/completer.h"
#include "core/dialogs/unified_dialog_entity.h"
#include "imessage/module/imessage_dialogs_repository.h"
#include "imessage/module/imessage_participants_repository.h"
#include "imessage/module/trivane.h"

namespace lumra::imessage {

// How the module builds its repositories once the databases are open.
struct IMessageRepositoryFactories {
  std::function<std::unique_ptr<IMessageDialogsRepository>(Trivane&,
                                                           core::MessengerParticipantsRepository&)>
      dialogs;
  std::function<std::unique_ptr<IMessageParticipantsRepository>(Trivane&)> participants;
};

// The iMessage messenger. Its start opens the Messages database of the granted folder and the
// module's own database through `Trivane`, builds the repositories, syncs the dialogs after
// every change of `chat.db` and turns ready, or unauthorized when there is no granted
// "chat.db"; created to wait, it holds that start until the first-run setup has the folder. It
// answers the setup's permission questions through the same `Trivane`. Of its send-later
// repositories it offers the app's local store, which it shares with the WhatsApp module. GUI
// thread only.
class IMessageChatModule final : public core::ChatModule<core::UnifiedDialogEntity>,
                                 public core::IMessageSetup {
 public:
  IMessageChatModule(IMessageRepositoryFactories factories, bool waitForMessagesFolder,
                     TrivaneServices client, core::SendLaterRepository& localSendLater);
  ~IMessageChatModule() override;

  core::MessengerId messengerId() const override { return core::MessengerId::imessage; }
  IMessageDialogsRepository* dialogsRepository() const override { return _dialogs.get(); }
  IMessageParticipantsRepository* participantsRepository() const override {
    return _participants.get();
  }
  core::SendLaterRepository* sendLaterRepository() const override { return &_localSendLater; }
  QCoro::Task<> init() override;
  void registerMappers() override;
  // From the addresses of the participants, then the raw identifiers; the title is not used.
  // Answers once the dialog list changed after the chat was made.
  QCoro::Task<core::UnifiedObjectId> createChat(std::optional<QString> title, QString text,
                                                std::vector<core::UnifiedObjectId> participantIds,
                                                QStringList identifiers) override;
  // A phone number (an optional "+", digits and dashes) or an e-mail address.
  QCoro::Task<bool> userIdentificatorIsValid(QString identifier) override;
  void dispose() override;

  QCoro::Task<bool> hasMessagesDbPathAccess() override;
  QCoro::Task<bool> requestMessagesDbPathAccess() override;
  QCoro::Task<bool> hasAccessibilityPermission() override;
  void markModuleAsReadyToInit() override;

  Trivane& client() { return _client; }

 private:
  IMessageRepositoryFactories _factories;
  Trivane _client;
  core::SendLaterRepository& _localSendLater;
  std::unique_ptr<IMessageParticipantsRepository> _participants;
  std::unique_ptr<IMessageDialogsRepository> _dialogs;
  core::Subscription _syncOnChange;
  // Settled once the start may go on; settled from the outset when nothing waits.
  core::Completer<> _readyToInit;
  std::shared_ptr<const bool> _alive = std::make_shared<const bool>(true);
};

}  // namespace lumra::imessage
