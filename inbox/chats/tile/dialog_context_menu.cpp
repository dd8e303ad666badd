#include "inbox/chats/tile/dialog_context_menu.h"

namespace lumra::inbox {

std::vector<core::ui::MenuItem> dialogMenuItems(const DialogPtr& dialog,
                                                const DialogMenuActions& actions) {
  const auto run = [dialog](const std::function<void(const DialogPtr&)>& action) {
    return [dialog, action] { action(dialog); };
  };
  std::vector<core::ui::MenuItem> items;
  items.push_back({.label = dialog->isMuted() ? "Unmute" : "Mute",
                   .onSelected = run(actions.toggleNotificationSettings)});
  if (dialog->unreadCount().value_or(0) > 0)
    items.push_back({.label = "Mark as Read", .onSelected = run(actions.markRead)});
  items.push_back({.label = actions.isDialogImportant(dialog->id()) ? "Remove from Important"
                                                                    : "Add to Important",
                   .onSelected = run(actions.toggleImportant)});
  items.push_back({.label = "Add to Split Inbox", .onSelected = run(actions.addToSplitInbox)});
  if (actions.splitInboxSelected())
    items.push_back(
        {.label = "Remove from Split Inbox", .onSelected = run(actions.removeFromSplitInbox)});
  return items;
}

}  // namespace lumra::inbox
