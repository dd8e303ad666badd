#include "inbox/chats/unread_filter_wm.h"

namespace lumra::inbox {

bool UnreadFilterWm::matchesUnreadFilter(const core::UnifiedDialogEntity& dialog) const {
  if (dialog.draft()) return true;
  if (_readFilter.value() == ChatsReadFilterTabType::all) return true;
  return dialog.unreadCount().value_or(0) > 0;
}

QCoro::Task<> UnreadFilterWm::toggleUnreadFilter() {
  return selectUnreadFilter(_readFilter.value() == ChatsReadFilterTabType::unread
                                ? ChatsReadFilterTabType::all
                                : ChatsReadFilterTabType::unread);
}

QCoro::Task<> UnreadFilterWm::selectUnreadFilter(ChatsReadFilterTabType type) {
  _readFilter.set(type);
  if (_hooks.analytics) {
    if (type == ChatsReadFilterTabType::unread) {
      _hooks.analytics->unreadMessagesFilterEvent();
    } else {
      _hooks.analytics->allMessagesFilterEvent();
    }
  }
  if (_hooks.refreshChats) {
    auto refresh = _hooks.refreshChats();
    co_await std::move(refresh);
  }
  if (_hooks.focusFirstIfChatSelected) _hooks.focusFirstIfChatSelected();
}

}  // namespace lumra::inbox
