#include "inbox/chats/tab_bar/chats_tab_bar.h"

#include <QHBoxLayout>

#include "core/fire_and_forget.h"
#include "inbox/chats/tab_bar/add_split_inbox_menu_item.h"
#include "inbox/chats/tab_bar/split_inbox_menu_item.h"

namespace lumra::inbox {

ChatsTabBar::ChatsTabBar(SplitInboxesChatsWm& tabs, std::function<void()> openCreateSplitInbox,
                         QWidget* parent)
    : QWidget(parent), _tabs(tabs), _openCreateSplitInbox(std::move(openCreateSplitInbox)) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(2);
  _setSubscription = _tabs.chatsFilters().listen([this](const auto&) { rebuild(); });
  _selectedSubscription =
      _tabs.selectedFilterTab().listen([this](const auto&) { showSelected(); });
  rebuild();
}

TabMenuItem* ChatsTabBar::itemOf(const ChatsTabFilter& filter) const {
  for (auto* item : _items)
    if (item->filter() == filter) return item;
  return nullptr;
}

void ChatsTabBar::showSelected() {
  const auto& selected = _tabs.selectedFilterTab().value();
  for (auto* item : _items) item->setSelected(item->filter() == selected);
}

void ChatsTabBar::rebuild() {
  auto* row = static_cast<QHBoxLayout*>(layout());
  // Hidden at once; deleted later, since the rebuild may run inside one of their events.
  for (auto* item : _items) {
    item->hide();
    item->deleteLater();
  }
  _items.clear();
  if (_addItem) {
    _addItem->hide();
    _addItem->deleteLater();
  }
  _addItem = nullptr;
  while (row->count() > 0) delete row->takeAt(0);

  auto& tabs = _tabs;
  const auto select = [&tabs](const ChatsTabFilter& filter) {
    core::fireAndForget(tabs.selectFilterTab(filter), "SplitInboxesChatsWm.selectFilterTab");
  };
  const auto& selected = _tabs.selectedFilterTab().value();
  const auto selectedSplitInbox = _tabs.selectedSplitInbox();
  bool hasSplitInbox = false;
  for (const auto& filter : _tabs.chatsFilters().value()) {
    auto& counter = _tabs.tabCounters()[filter];
    TabMenuItem* item = nullptr;
    if (const auto* inbox = std::get_if<ChatsTabFilterSplitInbox>(&filter)) {
      hasSplitInbox = true;
      const auto splitInbox = inbox->splitInbox;
      item = new SplitInboxMenuItem(
          counter, *inbox, selectedSplitInbox, select,
          MenuDragTargetButton::DragActions{
              .moved = [&tabs, splitInbox](
                           const DialogPtr& dialog) { tabs.onChatInSplitInboxTargetMoved(dialog, splitInbox); },
              .left = [&tabs] { tabs.onChatInSplitInboxTargetLeft(); },
              .dropped = [&tabs, splitInbox](
                             const DialogPtr& dialog) { tabs.onChatDroppedOnSplitInbox(dialog, splitInbox); },
          },
          this);
    } else {
      item = new ChatTabFilterMenuItem(counter, filter, filter == selected, select, this);
    }
    _items.push_back(item);
    row->addWidget(item);
  }
  if (!hasSplitInbox) {
    _addItem = new AddSplitInboxMenuItem(_openCreateSplitInbox, this);
    row->addWidget(_addItem);
  }
  row->addStretch(1);
}

}  // namespace lumra::inbox
