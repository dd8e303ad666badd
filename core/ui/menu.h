#pragma once

#include <QColor>
#include <QIcon>
#include <QWidget>
#include <functional>
#include <vector>

#include "core/ui/overlay.h"

namespace lumra::core::ui {

struct MenuItem {
  QString label{};
  QString shortcut{};
  QIcon icon{};
  bool enabled = true;
  bool destructive = false;
  bool separator = false;
  // Whether choosing the item closes the menu.
  bool closesMenu = true;
  std::function<void()> onSelected{};
  std::vector<MenuItem> children{};
  // Overrides the label's colour; invalid keeps the theme's.
  QColor labelColor{};

  static MenuItem divider() { return MenuItem{.separator = true}; }
  // Equal in everything drawn (callbacks cannot be compared).
  bool looksLike(const MenuItem& other) const;
};

bool looksAlike(const std::vector<MenuItem>& a, const std::vector<MenuItem>& b);

// One column of menu items on a floating surface.
class MenuPanel : public QWidget {
  Q_OBJECT
 public:
  explicit MenuPanel(std::vector<MenuItem> items, QWidget* parent = nullptr);

  void setItems(std::vector<MenuItem> items);
  const std::vector<MenuItem>& items() const { return _items; }
  // The rectangle of item `index`, in this panel's coordinates.
  QRect itemRect(int index) const;
  // The floating surface inside the shadow margin.
  QRect surfaceRect() const;
  int highlighted() const { return _highlighted; }
  void setHighlighted(int index);

  static int shadowMargin();

 Q_SIGNALS:
  void itemHovered(int index);
  void itemActivated(int index);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  int itemAt(QPoint point) const;
  void relayout();
  int step(int from, int direction) const;

  std::vector<MenuItem> _items;
  std::vector<QRect> _rects;
  int _highlighted = -1;
};

// A menu open in the window's overlay, its top-left corner at a point; sub-menus open beside
// their item.
class PopupMenu : public OverlayEntry {
  Q_OBJECT
 public:
  PopupMenu(QWidget* origin, QPoint windowPosition, std::vector<MenuItem> items);

  MenuPanel* root() const { return _panels.front(); }
  void setItems(std::vector<MenuItem> items);
  // Chooses item `index` of the panel at `depth` (0 is the root).
  void activate(int depth, int index);

 private:
  void openSubmenu(int depth, int index);
  void closeBelow(int depth);
  MenuPanel* addPanel(std::vector<MenuItem> items);

  std::vector<MenuPanel*> _panels;
};

}  // namespace lumra::core::ui
