/*
 * Flows items into rows with a single pass, arrange, which heightForWidth runs only to measure and
 * setGeometry runs to move the items, so the measured height and the placement follow the same row
 * breaks. The items belong to the layout, whose destructor deletes those that takeAt has not
 * handed out.
 */
#include "core/ui/wrap_layout.h"

#include <QWidget>
#include <algorithm>

namespace lumra::core::ui {

WrapLayout::WrapLayout(int spacing, int runSpacing, QWidget* parent)
    : QLayout(parent), _spacing(spacing), _runSpacing(runSpacing) {}

WrapLayout::~WrapLayout() {
  while (auto* item = takeAt(0)) delete item;
}

void WrapLayout::addItem(QLayoutItem* item) {
  _items.push_back(item);
}

QLayoutItem* WrapLayout::itemAt(int index) const {
  return index >= 0 && index < count() ? _items[index] : nullptr;
}

QLayoutItem* WrapLayout::takeAt(int index) {
  if (index < 0 || index >= count()) return nullptr;
  auto* item = _items[index];
  _items.erase(_items.begin() + index);
  return item;
}

QSize WrapLayout::sizeHint() const {
  return minimumSize();
}

QSize WrapLayout::minimumSize() const {
  QSize size;
  // Width and height grow separately: minima of 80x20 and 50x40 give 80x40, before the margins.
  for (auto* item : _items) size = size.expandedTo(item->minimumSize());
  const auto margins = contentsMargins();
  return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

int WrapLayout::heightForWidth(int width) const {
  // The zero height is harmless, as arrange reads only the area's left, top and width.
  return arrange(QRect(0, 0, width, 0), false);
}

void WrapLayout::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  arrange(rect, true);
}

int WrapLayout::arrange(const QRect& rect, bool apply) const {
  const auto margins = contentsMargins();
  const QRect area = rect.marginsRemoved(margins);
  int x = area.x();
  int y = area.y();
  int rowHeight = 0;
  for (auto* item : _items) {
    if (item->isEmpty()) continue;
    const QSize size = item->sizeHint().boundedTo(QSize(area.width(), QWIDGETSIZE_MAX));
    // The first item of a row never wraps. QRect's right() is left + width - 1, hence the + 1: in
    // a width of 100 with spacing 10, two items of 45 end exactly at 100 and share a row.
    if (x > area.x() && x + size.width() > area.right() + 1) {
      x = area.x();
      y += rowHeight + _runSpacing;
      rowHeight = 0;
    }
    if (apply) item->setGeometry(QRect(QPoint(x, y), size));
    x += size.width() + _spacing;
    rowHeight = std::max(rowHeight, size.height());
  }
  return y + rowHeight - rect.y() + margins.bottom();
}

}  // namespace lumra::core::ui
