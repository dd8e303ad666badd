/*
 * Flows items into lines like words in a paragraph. `arrange` serves both `heightForWidth`, which
 * only measures, and `setGeometry`, which also places the items, so the two break lines by the
 * same rule. The layout owns its items until `takeAt` hands them out.
 */
#include "inbox/command_bar/wrapping_row_layout.h"

#include <QWidget>
#include <algorithm>

namespace lumra::inbox {

WrappingRowLayout::WrappingRowLayout(QWidget* parent, int spacing)
    : QLayout(parent), _spacing(spacing) {}

WrappingRowLayout::~WrappingRowLayout() {
  while (auto* item = takeAt(0)) delete item;
}

void WrappingRowLayout::addItem(QLayoutItem* item) {
  _items.append(item);
}

QLayoutItem* WrappingRowLayout::takeAt(int index) {
  if (index < 0 || index >= _items.size()) return nullptr;
  return _items.takeAt(index);
}

int WrappingRowLayout::heightForWidth(int width) const {
  const auto margins = contentsMargins();
  return arrange(QRect(0, 0, width - margins.left() - margins.right(), 0), false) + margins.top() +
         margins.bottom();
}

QSize WrappingRowLayout::sizeHint() const {
  int width = 0;
  int height = 0;
  for (const auto* item : _items) {
    const QSize hint = item->sizeHint();
    // The preferred size is that of all items on one line, with spacing only between them.
    width += hint.width() + (width > 0 ? _spacing : 0);
    height = std::max(height, hint.height());
  }
  const auto margins = contentsMargins();
  return QSize(width, height).grownBy(margins);
}

QSize WrappingRowLayout::minimumSize() const {
  int height = 0;
  // The width stays 0 so that the row can be made narrower than its items; `arrange` then wraps
  // them.
  for (const auto* item : _items) height = std::max(height, item->sizeHint().height());
  return QSize(0, height).grownBy(contentsMargins());
}

void WrappingRowLayout::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  arrange(rect.marginsRemoved(contentsMargins()), true);
}

int WrappingRowLayout::arrange(const QRect& rect, bool apply) const {
  int x = rect.x();
  int y = rect.y();
  int lineHeight = 0;
  for (auto* item : _items) {
    const QSize hint = item->sizeHint();
    const int width = std::min(hint.width(), std::max(rect.width(), 0));
    // In a row of 100 with spacing 8, items of 60 and 40 would end at 108, so the second wraps.
    // The first test keeps an item that starts a line from leaving an empty line above it.
    if (x > rect.x() && x + width > rect.x() + rect.width()) {
      x = rect.x();
      y += lineHeight + _spacing;
      lineHeight = 0;
    }
    if (apply) item->setGeometry(QRect(QPoint(x, y), QSize(width, hint.height())));
    x += width + _spacing;
    lineHeight = std::max(lineHeight, hint.height());
  }
  return y + lineHeight - rect.y();
}

}  // namespace lumra::inbox
