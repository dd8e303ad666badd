#pragma once

#include "core/dialogs/unified_dialog_entity.h"
#include "core/observable.h"
#include "inbox/chats/chats_read_filter_tab_type.h"

namespace lumra::inbox {

// The read filter of the chat list. GUI thread only.
class UnreadFilterWm {
 public:
  core::ValueNotifier<ChatsReadFilterTabType>& readFilter() { return _readFilter; }

  // A dialog with a draft always passes; otherwise every dialog under `all`, and under `unread`
  // those with unread messages.
  bool matchesUnreadFilter(const core::UnifiedDialogEntity& dialog) const;

 private:
  core::ValueNotifier<ChatsReadFilterTabType> _readFilter{ChatsReadFilterTabType::all};
};

}  // namespace lumra::inbox
