#include "core/ui/page_replacement.h"

#include <QBoxLayout>
#include <QWidget>

namespace lumra::core::ui {

namespace {

// The window's focus holder, kept while the window is inactive too.
bool holdsFocus(const QWidget* page) {
  const QWidget* holder = page ? page->window()->focusWidget() : nullptr;
  return holder && (holder == page || page->isAncestorOf(holder));
}

QWidget* nearestFocusTaker(QWidget* widget) {
  while (widget && !widget->isWindow() &&
         (widget->focusPolicy() == Qt::NoFocus || !widget->isEnabled()))
    widget = widget->parentWidget();
  return widget;
}

}  // namespace

void replacePage(QBoxLayout& column, QWidget*& page, QWidget* next, QWidget* field) {
  const bool focused = holdsFocus(page);
  delete page;
  page = next;
  column.insertWidget(0, page);
  if (!focused) return;
  // A widget added to a shown parent shows on a later turn, and a hidden one takes no focus.
  page->show();
  if (QWidget* taker = field ? field : nearestFocusTaker(column.parentWidget()))
    taker->setFocus(Qt::OtherFocusReason);
}

}  // namespace lumra::core::ui
