#pragma once

#include <QWidget>
#include <functional>
#include <vector>

#include "core/observable.h"
#include "inbox/chats/split_inboxes_chats_wm.h"
#include "inbox/chats/tab_bar/tab_menu_item.h"

namespace lumra::inbox {

class AddSplitInboxMenuItem;

// The chats page's tab bar: one item per tab in the tab set's order, a split inbox's tab as a
// drop target, and "+" at the end while there is no split inbox. Rebuilt whenever the set
// changes; a change of the selected tab only moves the highlight, so that a tab under a drag
// stays the same widget.
class ChatsTabBar final : public QWidget {
  Q_OBJECT
 public:
  ChatsTabBar(SplitInboxesChatsWm& tabs, std::function<void()> openCreateSplitInbox,
              QWidget* parent = nullptr);

  const std::vector<TabMenuItem*>& items() const { return _items; }
  // The item of that tab, or null.
  TabMenuItem* itemOf(const ChatsTabFilter& filter) const;
  AddSplitInboxMenuItem* addItem() const { return _addItem; }

 private:
  void rebuild();
  void showSelected();

  SplitInboxesChatsWm& _tabs;
  std::function<void()> _openCreateSplitInbox;
  std::vector<TabMenuItem*> _items;
  AddSplitInboxMenuItem* _addItem = nullptr;
  core::Subscription _setSubscription;
  core::Subscription _selectedSubscription;
};

}  // namespace lumra::inbox
