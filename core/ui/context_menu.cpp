/*
 * Hosts a child widget and turns a mouse context-menu event on it into a PopupMenu. The items live
 * in a notifier as a shared immutable list, so a new list replaces the old one whole. While a menu
 * is open, a subscription forwards each new list to it, and the menu's dismissal ends that
 * subscription.
 */
#include "core/ui/context_menu.h"

#include <QContextMenuEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace lumra::core::ui {

namespace {
constexpr int kPressOffsetX = 8;
}

ContextMenu::ContextMenu(QWidget* child, std::vector<MenuItem> items, bool enabled, QWidget* parent)
    : QWidget(parent),
      _items(std::make_shared<const std::vector<MenuItem>>(std::move(items))),
      _enabled(enabled) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(child);
}

// The subscription is cancelled before the notifier is disposed and the menu dismissed, so no item
// change can reach a menu that is closing.
ContextMenu::~ContextMenu() {
  _openSubscription.cancel();
  _items.dispose();
  if (_open) _open->dismiss();
}

void ContextMenu::setItems(std::vector<MenuItem> items) {
  auto next = std::make_shared<const std::vector<MenuItem>>(std::move(items));
  // The timer's context is this widget: once it is gone nothing is applied.
  QTimer::singleShot(0, this, [this, next] { _items.set(next); });
}

QPoint ContextMenu::menuPosition(QPoint position) {
  return position + QPoint(kPressOffsetX, 0);
}

void ContextMenu::contextMenuEvent(QContextMenuEvent* event) {
  // Only a secondary press opens the menu; the keyboard's menu key does not.
  if (!_enabled || event->reason() != QContextMenuEvent::Mouse) {
    event->ignore();
    return;
  }
  event->accept();
  // A second press replaces the open menu instead of stacking another one on it.
  if (_open) _open->dismiss();
  _open = new PopupMenu(this, toWindow(this, menuPosition(event->pos())), *_items.value());
  PopupMenu* menu = _open;
  _openSubscription = _items.listen([menu](const Items& items) { menu->setItems(*items); });
  connect(menu, &OverlayEntry::dismissed, this, [this] { _openSubscription.cancel(); });
}

}  // namespace lumra::core::ui
