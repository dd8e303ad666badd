#pragma once

#include <memory>

#include "core/chat_module/chat_module.h"
#include "core/chat_module/imessage_setup.h"
#include "core/completer.h"
#include "core/dialogs/unified_dialog_entity.h"
#include "imessage/platform_interfaces/trivane_platform.h"
#include "platform/messages_automation/messages_automation.h"

namespace lumra::imessage {

// The iMessage messenger as far as the first-run setup needs it: it reaches the Messages
// folder through the native plug-in, tests the automation permission, and, when
// created to wait, holds its start until the setup has the folder. It turns ready once the
// folder holds "chat.db" (unauthorized otherwise). Of its repositories it offers the app's
// local send-later store, which it shares with the WhatsApp module. GUI thread only.
class IMessageChatModule final : public core::ChatModule<core::UnifiedDialogEntity>,
                                 public core::IMessageSetup {
 public:
  // The script that starts Messages when it is not running and closes its windows.
  static const QString kAccessibilityScript;

  IMessageChatModule(bool waitForMessagesFolder, std::unique_ptr<TrivanePlatform> trivane,
                     std::unique_ptr<platform::MessagesAutomation> automation,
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

  // The folder of the Messages database once access is granted.
  const std::optional<QString>& messagesFolder() const { return _messagesFolder; }

 private:
  std::unique_ptr<TrivanePlatform> _trivane;
  std::unique_ptr<platform::MessagesAutomation> _automation;
  core::SendLaterRepository& _localSendLater;
  // Settled once the start may go on; settled from the outset when nothing waits.
  core::Completer<> _readyToInit;
  std::optional<QString> _messagesFolder;
  std::shared_ptr<const bool> _alive = std::make_shared<const bool>(true);
};

}  // namespace lumra::imessage
