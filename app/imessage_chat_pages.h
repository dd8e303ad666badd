#pragma once

#include <memory>

#include "app/root_dependency.h"
#include "conversation/chat/chat_page_registry.h"
#include "conversation/chat/conversation_services.h"

namespace lumra::imessage {
class IMessageChatModule;
class IMessageDialogsRepositoryAccess;
}  // namespace lumra::imessage

namespace lumra::app {

// The iMessage chat page in the scope's registry while the chats page lives, when the
// aggregator's iMessage module is the real one (a run over fake modules keeps the pending page).
// GUI thread only.
class IMessageChatPages {
 public:
  IMessageChatPages(RootDependency& scope, conversation::ConversationServices& conversation);
  ~IMessageChatPages();
  IMessageChatPages(const IMessageChatPages&) = delete;
  IMessageChatPages& operator=(const IMessageChatPages&) = delete;

 private:
  QWidget* build(QWidget* parent, const QString& dialogId, bool showInput,
                 conversation::SendLaterMessagesVisibilityState* visibility);

  RootDependency& _scope;
  conversation::ConversationServices& _conversation;
  imessage::IMessageChatModule* _module;
  // Made once the module has its dialogs; the pages hold it until they go, before this does.
  std::unique_ptr<imessage::IMessageDialogsRepositoryAccess> _dialogs;
};

}  // namespace lumra::app
