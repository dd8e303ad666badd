#include "inbox/chats/tab_bar/split_inbox_menu_item.h"

#include <QDragEnterEvent>
#include <QDropEvent>

#include "inbox/chats/chats_list_model.h"

namespace lumra::inbox {

namespace {

DialogPtr draggedDialog(const QMimeData* data) {
  const auto* dialog = qobject_cast<const DialogMimeData*>(data);
  return dialog ? dialog->dialog() : nullptr;
}

}  // namespace

MenuDragTargetButton::MenuDragTargetButton(Counter& counter, ChatsTabFilter filter, bool selected,
                                           std::function<void(const ChatsTabFilter&)> select,
                                           DragActions actions, QWidget* parent)
    : TabMenuItem(counter, std::move(filter), selected, std::move(select), parent),
      _actions(std::move(actions)) {
  setAcceptDrops(true);
}

void MenuDragTargetButton::dragEnterEvent(QDragEnterEvent* event) {
  const auto dialog = draggedDialog(event->mimeData());
  if (!dialog) return event->ignore();
  event->acceptProposedAction();
  _hovering = true;
  if (_actions.moved) _actions.moved(dialog);
}

void MenuDragTargetButton::dragMoveEvent(QDragMoveEvent* event) {
  const auto dialog = draggedDialog(event->mimeData());
  if (!dialog) return event->ignore();
  event->acceptProposedAction();
  if (_actions.moved) _actions.moved(dialog);
}

void MenuDragTargetButton::dragLeaveEvent(QDragLeaveEvent* event) {
  event->accept();
  if (!_hovering) return;
  _hovering = false;
  if (_actions.left) _actions.left();
}

void MenuDragTargetButton::dropEvent(QDropEvent* event) {
  const auto dialog = draggedDialog(event->mimeData());
  _hovering = false;
  if (!dialog) return event->ignore();
  event->acceptProposedAction();
  if (_actions.dropped) _actions.dropped(dialog);
}

SplitInboxMenuItem::SplitInboxMenuItem(
    Counter& counter, ChatsTabFilterSplitInbox filter,
    const std::optional<features::SplitInboxModel>& selectedSplitInbox,
    std::function<void(const ChatsTabFilter&)> select, DragActions actions, QWidget* parent)
    : MenuDragTargetButton(
          counter, filter,
          selectedSplitInbox && ChatsTabFilterSplitInbox{*selectedSplitInbox} == filter,
          std::move(select), std::move(actions), parent) {}

}  // namespace lumra::inbox
