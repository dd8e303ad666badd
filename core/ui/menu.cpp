/*
 * Lays out, paints and runs popup menus with nested sub-menus. A MenuPanel is one list: it
 * computes a rectangle per item, tracks the highlight and reports hovering and activation by
 * index. PopupMenu owns a stack of panels, the root first and each open sub-menu after its parent,
 * and turns those signals into opening, closing or running an item. A panel is larger than its
 * visible surface by a shadow margin, which placement has to subtract.
 */
#include "core/ui/menu.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "core/ui/painting.h"
#include "core/ui/theme.h"

namespace lumra::core::ui {

namespace {
constexpr int kMinimumWidth = 20;
constexpr int kSubmenuOffsetX = 8;
constexpr int kSubmenuOffsetY = -4;
constexpr int kItemIconExtent = 16;
}  // namespace

// Leaves out the callback, so items that differ only in what they run count as alike. Icons are
// compared by cache key: the same picture loaded twice counts as different.
bool MenuItem::looksLike(const MenuItem& other) const {
  return label == other.label && shortcut == other.shortcut &&
         icon.cacheKey() == other.icon.cacheKey() && enabled == other.enabled &&
         destructive == other.destructive && separator == other.separator &&
         closesMenu == other.closesMenu && labelColor == other.labelColor &&
         looksAlike(children, other.children);
}

bool looksAlike(const std::vector<MenuItem>& a, const std::vector<MenuItem>& b) {
  // The form with both end iterators also returns false for lists of different length.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](const MenuItem& x, const MenuItem& y) { return x.looksLike(y); });
}

int MenuPanel::shadowMargin() {
  return appTheme().spacingPx(3);
}

MenuPanel::MenuPanel(std::vector<MenuItem> items, QWidget* parent) : QWidget(parent) {
  // Without tracking, move events would come only while a button is held, and hovering would not
  // highlight.
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  // The font has to be set before the items, because their layout measures the labels with it.
  setFont(appTheme().typography.font(TextSize::sm));
  setItems(std::move(items));
}

void MenuPanel::setItems(std::vector<MenuItem> items) {
  _items = std::move(items);
  // The highlight is an index, so it is dropped when the new list is too short for it.
  if (_highlighted >= int(_items.size())) _highlighted = -1;
  relayout();
  update();
}

void MenuPanel::relayout() {
  const Theme& theme = appTheme();
  const QFontMetrics metrics(font());
  const int margin = shadowMargin();
  const int padding = theme.spacingPx(1);
  const int itemHeight = theme.spacingPx(8);
  const int separatorHeight = theme.spacingPx(2) + 1;
  // One icon is enough to indent the labels of all rows, which keeps them aligned.
  const bool anyIcon =
      std::any_of(_items.begin(), _items.end(), [](const MenuItem& i) { return !i.icon.isNull(); });
  int contentWidth = kMinimumWidth;
  for (const MenuItem& item : _items) {
    if (item.separator) continue;
    int w = theme.spacingPx(2) * 2 + metrics.horizontalAdvance(item.label);
    if (anyIcon) w += kItemIconExtent + theme.spacingPx(2);
    if (!item.shortcut.isEmpty())
      w += theme.spacingPx(8) + metrics.horizontalAdvance(item.shortcut);
    if (!item.children.empty()) w += theme.spacingPx(6);
    contentWidth = std::max(contentWidth, w);
  }
  // _rects runs parallel to _items, separators included, so one index serves both; painting and
  // hit testing rely on this.
  _rects.clear();
  int y = margin + padding;
  for (const MenuItem& item : _items) {
    const int h = item.separator ? separatorHeight : itemHeight;
    _rects.emplace_back(margin + padding, y, contentWidth, h);
    y += h;
  }
  setFixedSize(contentWidth + 2 * (margin + padding), y + padding + margin);
}

QRect MenuPanel::itemRect(int index) const {
  return _rects.at(index);
}

QRect MenuPanel::surfaceRect() const {
  const int m = shadowMargin();
  return rect().adjusted(m, m, -m, -m);
}

void MenuPanel::setHighlighted(int index) {
  if (index == _highlighted) return;
  _highlighted = index;
  update();
}

// Returns disabled items as well, so callers check that themselves; separators and the space
// around the items give -1.
int MenuPanel::itemAt(QPoint point) const {
  for (int i = 0; i < int(_rects.size()); ++i)
    if (_rects[i].contains(point) && !_items[i].separator) return i;
  return -1;
}

void MenuPanel::paintEvent(QPaintEvent*) {
  const Theme& theme = appTheme();
  const ColorScheme& c = theme.colors;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRect surface = surfaceRect();
  paintShadow(painter, surface, theme.radiusMd(), c.shadow, shadowMargin());
  paintSurface(painter, surface, theme.radiusMd(), c.popover, c.border);

  const bool anyIcon =
      std::any_of(_items.begin(), _items.end(), [](const MenuItem& i) { return !i.icon.isNull(); });
  const int inset = theme.spacingPx(2);
  for (int i = 0; i < int(_items.size()); ++i) {
    const MenuItem& item = _items[i];
    const QRect r = _rects[i];
    if (item.separator) {
      // The line spans the whole surface, beyond the padded item rectangle.
      painter.fillRect(QRect(surface.left(), r.center().y(), surface.width(), 1), c.border);
      continue;
    }
    if (i == _highlighted && item.enabled)
      paintSurface(painter, r, theme.radiusSm(), c.accent, QColor(0, 0, 0, 0));
    // Set after the highlight is painted and put back to 1 at the end of the row, so a dimmed row
    // does not dim the next.
    painter.setOpacity(item.enabled ? 1.0 : 0.5);
    QRect content = r.adjusted(inset, 0, -inset, 0);
    if (anyIcon) {
      // QRect's centre rounds up towards the top, which the added 1 makes good: in a row from 0 to
      // 31 the centre is 15, and 15 - 8 + 1 = 8 leaves 8 pixels above and below the icon.
      if (!item.icon.isNull())
        item.icon.paint(&painter, QRect(content.left(), r.center().y() - kItemIconExtent / 2 + 1,
                                        kItemIconExtent, kItemIconExtent));
      content.setLeft(content.left() + kItemIconExtent + theme.spacingPx(2));
    }
    // An item's own label colour takes precedence over the destructive colour.
    painter.setPen(item.labelColor.isValid() ? item.labelColor
                   : item.destructive  ? c.destructive
                                       : c.popoverForeground);
    painter.drawText(content, Qt::AlignVCenter | Qt::AlignLeft, item.label);
    painter.setPen(c.mutedForeground);
    // The arrow takes the shortcut's place, so an item with children shows no shortcut.
    if (!item.children.empty()) {
      painter.drawText(content, Qt::AlignVCenter | Qt::AlignRight, QStringLiteral("›"));
    } else if (!item.shortcut.isEmpty()) {
      painter.drawText(content, Qt::AlignVCenter | Qt::AlignRight, item.shortcut);
    }
    painter.setOpacity(1.0);
  }
}

void MenuPanel::mouseMoveEvent(QMouseEvent* event) {
  const int index = itemAt(event->position().toPoint());
  // Reports an item once on entering it, not on each move within it. Moving onto a separator or
  // the padding clears the highlight but emits nothing, so an open sub-menu stays.
  if (index == _highlighted) return;
  setHighlighted(index);
  if (index >= 0) Q_EMIT itemHovered(index);
}

void MenuPanel::mousePressEvent(QMouseEvent* event) {
  // Presses on the shadow margin fall through to the overlay, which closes the menu.
  if (!surfaceRect().contains(event->position().toPoint())) event->ignore();
}

// Only the release counts and the press is not remembered, so the button may go down on one item
// and up on another, which is then activated.
void MenuPanel::mouseReleaseEvent(QMouseEvent* event) {
  const int index = itemAt(event->position().toPoint());
  if (index >= 0 && _items[index].enabled) Q_EMIT itemActivated(index);
}

void MenuPanel::leaveEvent(QEvent*) {
  // An item with children keeps its highlight, since the pointer may be leaving for its sub-menu.
  if (_highlighted >= 0 && _items[_highlighted].children.empty()) setHighlighted(-1);
}

// Finds the next enabled item in the direction, wrapping at the ends: with 3 items, down from 2
// gives (2 + 1 + 3) % 3 = 0. From -1 it starts at the first or last item. At most n tries are
// made, so a list with nothing to select gives -1.
int MenuPanel::step(int from, int direction) const {
  const int n = int(_items.size());
  int i = from;
  for (int k = 0; k < n; ++k) {
    i = i < 0 ? (direction > 0 ? 0 : n - 1) : (i + direction + n) % n;
    if (!_items[i].separator && _items[i].enabled) return i;
  }
  return -1;
}

void MenuPanel::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Down:
      setHighlighted(step(_highlighted, 1));
      return;
    case Qt::Key_Up:
      setHighlighted(step(_highlighted, -1));
      return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    // The right arrow acts like Enter: it opens a sub-menu, but also runs an item that has none.
    case Qt::Key_Right:
      if (_highlighted >= 0) Q_EMIT itemActivated(_highlighted);
      return;
    default:
      event->ignore();
  }
}

PopupMenu::PopupMenu(QWidget* origin, QPoint windowPosition, std::vector<MenuItem> items)
    : OverlayEntry(origin) {
  MenuPanel* panel = addPanel(std::move(items));
  const int m = MenuPanel::shadowMargin();
  // Shifts the panel by its margin so that the visible surface, not the shadow, starts at the
  // given position. With a margin of 12, (100, 50) places the panel at (88, 38).
  place(panel, windowPosition - QPoint(m, m));
  panel->setFocus();
}

MenuPanel* PopupMenu::addPanel(std::vector<MenuItem> items) {
  auto* panel = new MenuPanel(std::move(items), this);
  // The depth is the panel's index in the stack, taken before it is pushed. It stays right because
  // panels are removed only from the end.
  const int depth = int(_panels.size());
  connect(panel, &MenuPanel::itemActivated, this, [this, depth](int i) { activate(depth, i); });
  connect(panel, &MenuPanel::itemHovered, this, [this, depth](int i) {
    // Hovering another item first closes whatever was open deeper, then opens that item's own
    // sub-menu if it has one.
    closeBelow(depth);
    if (!_panels[depth]->items()[i].children.empty()) openSubmenu(depth, i);
  });
  _panels.push_back(panel);
  panel->show();
  return panel;
}

void PopupMenu::setItems(std::vector<MenuItem> items) {
  // An open sub-menu stays when only the callbacks changed.
  if (!looksAlike(root()->items(), items)) closeBelow(0);
  root()->setItems(std::move(items));
}

// Keeps the panels from 0 to depth and gives the keyboard to the last of them. With three panels
// open, a depth of 0 removes two.
void PopupMenu::closeBelow(int depth) {
  while (int(_panels.size()) > depth + 1) {
    _panels.back()->deleteLater();
    _panels.back()->hide();
    _panels.pop_back();
  }
  _panels[depth]->setFocus();
}

void PopupMenu::openSubmenu(int depth, int index) {
  // Must come before addPanel, which takes the new panel's depth from the size of the stack.
  closeBelow(depth);
  MenuPanel* parent = _panels[depth];
  const QRect item = parent->itemRect(index);
  MenuPanel* panel = addPanel(parent->items()[index].children);
  const int m = MenuPanel::shadowMargin();
  // QRect::right() is the last column inside, so adding 1 gives the first one outside. With the
  // margin subtracted, the sub-menu's surface starts 8 pixels from there and 4 above the item's
  // top.
  const QPoint corner = parent->mapTo(this, QPoint(parent->surfaceRect().right() + 1, item.top()));
  place(panel, corner + QPoint(kSubmenuOffsetX - m, kSubmenuOffsetY - m));
  panel->setFocus();
}

void PopupMenu::activate(int depth, int index) {
  // Copied, because dismissing the menu or running the callback may replace or destroy the list
  // the item came from.
  const MenuItem item = _panels.at(depth)->items().at(index);
  if (!item.enabled || item.separator) return;
  if (!item.children.empty()) {
    openSubmenu(depth, index);
    return;
  }
  // The menu is dismissed before the callback runs, so whatever the callback opens comes after the
  // menu's closing. Only the local copy is used from here on.
  if (item.closesMenu) dismiss();
  if (item.onSelected) item.onSelected();
}

}  // namespace lumra::core::ui
