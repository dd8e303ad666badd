/*
 * Puts the dialogs repository behind the interface the chat view uses; its only state is a
 * reference to that repository.
 */
#pragma once

#include "imessage/chat_view/imessage_dialogs_access.h"

namespace lumra::imessage {

// Declaring the class is enough for a reference, so including this header does not pull in the
// repository's own.
class IMessageDialogsRepository;

// The chat view's access to the module's dialogs repository. GUI thread only.
class IMessageDialogsRepositoryAccess final : public IMessageDialogsAccess {
 public:
  explicit IMessageDialogsRepositoryAccess(IMessageDialogsRepository& repository)
      : _repository(repository) {}

  IMessageChatMessagesState* messagesState(const IMessageObjectId& dialogId) override;
  QCoro::Task<> sync() override;
  // Null when the list holds no such dialog at the moment.
  std::shared_ptr<core::UnifiedDialogEntity> currentDialog(
      const IMessageObjectId& dialogId) const override;
  QCoro::Task<> toggleReaction(IMessageObjectId dialogId, IMessageObjectId messageId,
                               MessageReactionType type) override;
  QCoro::Task<> retryToSendMessage(IMessageObjectId dialogId, core::TemporaryObjectId id) override;
  QCoro::Task<> removeUnsentMessage(IMessageObjectId dialogId, core::TemporaryObjectId id) override;

 private:
  // Not owned: the repository must outlive this object.
  IMessageDialogsRepository& _repository;
};

}  // namespace lumra::imessage
