#pragma once

#include "imessage/chat_view/imessage_dialogs_access.h"

namespace lumra::testing {

// The dialogs repository as a chat view over one ready message list sees it: no listed dialog,
// and row actions that do nothing.
class OneChatDialogs final : public imessage::IMessageDialogsAccess {
 public:
  imessage::IMessageChatMessagesState* state = nullptr;

  imessage::IMessageChatMessagesState* messagesState(const imessage::IMessageObjectId&) override {
    return state;
  }
  QCoro::Task<> sync() override { co_return; }
  std::shared_ptr<core::UnifiedDialogEntity> currentDialog(
      const imessage::IMessageObjectId&) const override {
    return nullptr;
  }
  QCoro::Task<> toggleReaction(imessage::IMessageObjectId, imessage::IMessageObjectId,
                               imessage::MessageReactionType) override {
    co_return;
  }
  QCoro::Task<> retryToSendMessage(imessage::IMessageObjectId, core::TemporaryObjectId) override {
    co_return;
  }
  QCoro::Task<> removeUnsentMessage(imessage::IMessageObjectId, core::TemporaryObjectId) override {
    co_return;
  }
};

}  // namespace lumra::testing
