#pragma once

#include <functional>
#include <optional>

#include "inbox/chats/dialog_order.h"
#include "inbox/chats/tab_bar/tab_menu_item.h"

namespace lumra::inbox {

// A tab that is also a drop target for dragged chat rows: while a row hovers it every move is
// reported, leaving is reported once, and a drop reports the chat.
class MenuDragTargetButton : public TabMenuItem {
  Q_OBJECT
 public:
  struct DragActions {
    std::function<void(const DialogPtr&)> moved;
    std::function<void()> left;
    std::function<void(const DialogPtr&)> dropped;
  };

  MenuDragTargetButton(Counter& counter, ChatsTabFilter filter, bool selected,
                       std::function<void(const ChatsTabFilter&)> select, DragActions actions,
                       QWidget* parent = nullptr);

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  DragActions _actions;
  bool _hovering = false;
};

// The tab of one split inbox; selected while the selected tab is a split inbox of the same id.
class SplitInboxMenuItem final : public MenuDragTargetButton {
  Q_OBJECT
 public:
  SplitInboxMenuItem(Counter& counter, ChatsTabFilterSplitInbox filter,
                     const std::optional<features::SplitInboxModel>& selectedSplitInbox,
                     std::function<void(const ChatsTabFilter&)> select, DragActions actions,
                     QWidget* parent = nullptr);
};

}  // namespace lumra::inbox
