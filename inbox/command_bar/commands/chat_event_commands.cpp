/*
 * Each action sends one app event and finishes without suspending; the two commands that act on a
 * given chat take its id from the picked suggestion.
 */
#include "inbox/command_bar/commands/chat_event_commands.h"

#include "inbox/chats/chats_read_filter_tab_type.h"

namespace lumra::inbox {

QCoro::Task<> FindChatCommand::runAction() {
  _appEvents.sendEvent(core::FocusSearch());
  co_return;
}

QCoro::Task<> OpenChatCommand::runAction() {
  // The parameter object itself is the key to its answer, hence the dereferenced pointer.
  _appEvents.sendEvent(core::FocusChat(getInputParam(*selectChatParam)->dialog->id()));
  co_return;
}

QCoro::Task<> CreateComposeChatCommand::runAction() {
  _appEvents.sendEvent(core::CreateComposeChat());
  co_return;
}

QCoro::Task<> MarkChatDoneCommand::runAction() {
  _appEvents.sendEvent(core::MarkChatDone(getInputParam(*selectChatParam)->dialog->id()));
  co_return;
}

QCoro::Task<> ToggleFocusModeCommand::runAction() {
  _appEvents.sendEvent(core::ToggleFocusMode());
  co_return;
}

QCoro::Task<> ShowAllChatsCommand::runAction() {
  // The event names the wanted filter rather than toggling it, so running the command twice asks
  // for the same state.
  _appEvents.sendEvent(core::ChangeUnreadFilter(ChatsReadFilterTabType::all));
  co_return;
}

QCoro::Task<> ShowUnreadChatsCommand::runAction() {
  _appEvents.sendEvent(core::ChangeUnreadFilter(ChatsReadFilterTabType::unread));
  co_return;
}

}  // namespace lumra::inbox
