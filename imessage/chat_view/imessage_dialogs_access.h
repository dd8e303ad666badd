#pragma once

#include <QCoroTask>
#include <memory>

#include "core/dialogs/unified_dialog_entity.h"
#include "core/ids/temporary_object_id.h"
#include "imessage/models/message_reaction.h"
#include "imessage/module/imessage_object_id.h"

namespace lumra::imessage {

class IMessageChatMessagesState;

// What the chat view and its rows use of the iMessage dialogs repository. GUI thread only.
class IMessageDialogsAccess {
 public:
  virtual ~IMessageDialogsAccess() = default;

  // The chat's message list, which the repository keeps for its own life; null until a sync
  // has made it.
  virtual IMessageChatMessagesState* messagesState(const IMessageObjectId& dialogId) = 0;
  // Completes once the running sync, and one it owes, has finished; never fails.
  virtual QCoro::Task<> sync() = 0;
  // The dialog among the current dialogs; null once it left them.
  virtual std::shared_ptr<core::UnifiedDialogEntity> currentDialog(
      const IMessageObjectId& dialogId) const = 0;

  // Shows the tapback at once as a temporary one and places it through Messages.
  virtual QCoro::Task<> toggleReaction(IMessageObjectId dialogId, IMessageObjectId messageId,
                                       MessageReactionType type) = 0;
  virtual QCoro::Task<> retryToSendMessage(IMessageObjectId dialogId,
                                           core::TemporaryObjectId id) = 0;
  virtual QCoro::Task<> removeUnsentMessage(IMessageObjectId dialogId,
                                            core::TemporaryObjectId id) = 0;
};

}  // namespace lumra::imessage
