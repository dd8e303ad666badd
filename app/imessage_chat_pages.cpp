/*
 * Registers the iMessage chat page for as long as the object lives and builds one page for each
 * request. The module is looked up once, in the constructor, while its dialogs are looked up per
 * build, because they can appear later. Until they do, a request gets a pending page.
 */
#include "app/imessage_chat_pages.h"

#include "conversation/chat/pending_chat_page.h"
#include "imessage/chat_view/imessage_chat_page.h"
#include "imessage/module/imessage_chat_module.h"
#include "imessage/module/imessage_dialogs_repository_access.h"

namespace lumra::app {

IMessageChatPages::IMessageChatPages(RootDependency& scope,
                                     conversation::ConversationServices& conversation)
    : _scope(scope),
      _conversation(conversation),
      _module(dynamic_cast<imessage::IMessageChatModule*>(
          scope.chatModulesAggregator->getModuleByMessengerId(core::MessengerId::imessage))) {
  // Without the real module nothing is registered, and the destructor then leaves the registry
  // alone too. This is also why build() can use `_module` without a check.
  if (!_module) return;
  _scope.chatPageRegistry->registerPage(
      core::MessengerId::imessage,
      [this](QWidget* parent, const QString& dialogId, bool showInput, auto* visibility) {
        // The factory captures `this`, so the destructor has to unregister it.
        return build(parent, dialogId, showInput, visibility);
      });
}

IMessageChatPages::~IMessageChatPages() {
  if (_module) _scope.chatPageRegistry->unregisterPage(core::MessengerId::imessage);
}

QWidget* IMessageChatPages::build(QWidget* parent, const QString& dialogId, bool showInput,
                                  conversation::SendLaterMessagesVisibilityState* visibility) {
  // Its dialogs come only once the module has started; no iMessage chat is listed before.
  auto* repository = _module->dialogsRepository();
  if (!repository)
    return new conversation::PendingChatPage(
        _conversation, core::UnifiedObjectId::fromValue<imessage::IMessageObjectId>(dialogId),
        visibility, parent);
  // Made at the first build that finds the repository, then shared by later pages, so it stays
  // tied to that first repository.
  if (!_dialogs) _dialogs = std::make_unique<imessage::IMessageDialogsRepositoryAccess>(*repository);
  return new imessage::IMessageChatPage({.conversation = _conversation,
                                         .dialogs = *_dialogs,
                                         .drafts = *_scope.draftsRepository,
                                         .sendLaterMode = *_scope.sendLaterModeHandOff},
                                        dialogId, showInput, visibility, parent);
}

}  // namespace lumra::app
