#pragma once

#include <functional>
#include <vector>

#include "core/ui/menu.h"
#include "inbox/chats/dialog_order.h"

namespace lumra::inbox {

// What the chat row's right-click menu does; the chats page's window models answer.
struct DialogMenuActions {
  std::function<void(const DialogPtr&)> toggleNotificationSettings;
  std::function<void(const DialogPtr&)> markRead;
  std::function<bool(const core::UnifiedObjectId&)> isDialogImportant;
  std::function<void(const DialogPtr&)> toggleImportant;
  std::function<void(const DialogPtr&)> addToSplitInbox;
  // Whether a split-inbox tab is selected, and removing the chat from that split inbox.
  std::function<bool()> splitInboxSelected;
  std::function<void(const DialogPtr&)> removeFromSplitInbox;
};

// The menu of one chat row, by the dialog's state now: mute or unmute, mark as read (only
// with unread messages), add to or remove from Important, add to a split inbox, and remove
// from the selected split inbox.
std::vector<core::ui::MenuItem> dialogMenuItems(const DialogPtr& dialog,
                                                const DialogMenuActions& actions);

}  // namespace lumra::inbox
