#pragma once

#include <memory>

#include "core/chat_module/chat_module.h"
#include "core/chat_module/imessage_setup.h"
#include "core/completer.h"
#include "core/dialogs/unified_dialog_entity.h"
#include "imessage/module/trivane.h"

namespace lumra::imessage {

// The iMessage messenger. Its start opens the Messages database of the granted folder and the
// module's own database through `Trivane` and turns ready, or unauthorized when there is no
// granted "chat.db"; created to wait, it holds that start until the first-run setup has the
// folder. It answers the setup's permission questions through the same `Trivane`. Of its
// repositories it offers the app's local send-later store, which it shares with the WhatsApp
// module. GUI thread only.
class IMessageChatModule final : public core::ChatModule<core::UnifiedDialogEntity>,
                                 public core::IMessageSetup {
 public:
  IMessageChatModule(bool waitForMessagesFolder, TrivaneServices client,
                     core::SendLaterRepository& localSendLater);

  core::MessengerId messengerId() const override { return core::MessengerId::imessage; }
  core::DialogsRepository<core::UnifiedDialogEntity>* dialogsRepository() const override {
    return nullptr;
  }
  core::MessengerParticipantsRepository* participantsRepository() const override { return nullptr; }
  core::SendLaterRepository* sendLaterRepository() const override { return &_localSendLater; }
  QCoro::Task<> init() override;
  void registerMappers() override {}
  QCoro::Task<core::UnifiedObjectId> createChat(std::optional<QString> title, QString text,
                                                std::vector<core::UnifiedObjectId> participantIds,
                                                QStringList identifiers) override;
  QCoro::Task<bool> userIdentificatorIsValid(QString) override { co_return false; }

  QCoro::Task<bool> hasMessagesDbPathAccess() override;
  QCoro::Task<bool> requestMessagesDbPathAccess() override;
  QCoro::Task<bool> hasAccessibilityPermission() override;
  void markModuleAsReadyToInit() override;

  Trivane& client() { return _client; }

 private:
  Trivane _client;
  core::SendLaterRepository& _localSendLater;
  // Settled once the start may go on; settled from the outset when nothing waits.
  core::Completer<> _readyToInit;
  std::shared_ptr<const bool> _alive = std::make_shared<const bool>(true);
};

}  // namespace lumra::imessage
