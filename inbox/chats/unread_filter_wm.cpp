#include "inbox/chats/unread_filter_wm.h"

namespace lumra::inbox {

bool UnreadFilterWm::matchesUnreadFilter(const core::UnifiedDialogEntity& dialog) const {
  if (dialog.draft()) return true;
  if (_readFilter.value() == ChatsReadFilterTabType::all) return true;
  return dialog.unreadCount().value_or(0) > 0;
}

}  // namespace lumra::inbox
