/*
 * Passes the chat view's requests on to the dialogs repository and keeps nothing of its own.
 * Actions return the repository's task as it is, so waiting, ordering and errors are settled
 * there; looking up a dialog is the one request answered here, from the repository's current list.
 */
#include "imessage/module/imessage_dialogs_repository_access.h"

#include <algorithm>

#include "imessage/module/imessage_dialogs_repository.h"

namespace lumra::imessage {

IMessageChatMessagesState* IMessageDialogsRepositoryAccess::messagesState(
    const IMessageObjectId& dialogId) {
  return _repository.messagesState(dialogId);
}

QCoro::Task<> IMessageDialogsRepositoryAccess::sync() { return _repository.sync(); }

std::shared_ptr<core::UnifiedDialogEntity> IMessageDialogsRepositoryAccess::currentDialog(
    const IMessageObjectId& dialogId) const {
  // Searches the list as it stands now, one dialog after another, without starting a sync. A chat
  // that no sync has put in the list yet gives null, so callers must check.
  const auto dialogs = _repository.dialogs().value();
  const auto it = std::find_if(dialogs->begin(), dialogs->end(),
                               [&](const auto& dialog) { return dialog->id() == dialogId; });
  return it == dialogs->end() ? nullptr : *it;
}

QCoro::Task<> IMessageDialogsRepositoryAccess::toggleReaction(IMessageObjectId dialogId,
                                                              IMessageObjectId messageId,
                                                              MessageReactionType type) {
  // No coroutine here: the arguments move into the repository's task, which takes them by value.
  return _repository.toggleReaction(std::move(dialogId), std::move(messageId), std::move(type));
}

QCoro::Task<> IMessageDialogsRepositoryAccess::retryToSendMessage(IMessageObjectId dialogId,
                                                                  core::TemporaryObjectId id) {
  return _repository.retryToSendMessage(std::move(dialogId), std::move(id));
}

QCoro::Task<> IMessageDialogsRepositoryAccess::removeUnsentMessage(IMessageObjectId dialogId,
                                                                   core::TemporaryObjectId id) {
  return _repository.removeUnsentMessage(std::move(dialogId), std::move(id));
}

}  // namespace lumra::imessage
