#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>

#include "core/observable.h"
#include "core/ui/menu.h"

namespace lumra::core::ui {

// Wraps a widget: a right click anywhere on it (that nothing inside consumed) opens a menu at
// the press position. An open menu follows later changes of the items.
class ContextMenu : public QWidget {
  Q_OBJECT
 public:
  ContextMenu(QWidget* child, std::vector<MenuItem> items, bool enabled = true,
              QWidget* parent = nullptr);
  ~ContextMenu() override;

  // Takes effect after the current frame, so a rebuild during an event never swaps the list
  // under a running callback.
  void setItems(std::vector<MenuItem> items);
  const std::vector<MenuItem>& items() const { return *_items.value(); }
  void setMenuEnabled(bool enabled) { _enabled = enabled; }
  bool isMenuEnabled() const { return _enabled; }
  PopupMenu* openMenu() const { return _open; }

  // Where the menu's top-left corner goes for a press at `position` (in this widget).
  static QPoint menuPosition(QPoint position);

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  using Items = std::shared_ptr<const std::vector<MenuItem>>;
  ValueNotifier<Items> _items;
  bool _enabled;
  QPointer<PopupMenu> _open;
  Subscription _openSubscription;
};

}  // namespace lumra::core::ui
