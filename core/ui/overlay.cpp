/*
 * A child widget stretched over the window catches what its panels leave: a press or Esc ends in
 * the same dismissal, while a filter on the window keeps the layer's size matched.
 */
#include "core/ui/overlay.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>

namespace lumra::core::ui {

OverlayEntry::OverlayEntry(QWidget* origin)
    : QWidget(origin->window()), _previousFocus(QApplication::focusWidget()) {
  QWidget* window = parentWidget();
  setGeometry(window->rect());
  window->installEventFilter(this);
  setFocusPolicy(Qt::StrongFocus);
  show();
  raise();
  // Keys go to the layer (Esc closes it), not to the page behind.
  setFocus(Qt::PopupFocusReason);
}

void OverlayEntry::dismiss() {
  if (_dismissed) return;
  _dismissed = true;
  // Read before hide(), which would itself move the focus; focus that has already gone elsewhere
  // is left there.
  const bool hadFocus = hasFocus() || isAncestorOf(QApplication::focusWidget());
  hide();
  if (hadFocus && _previousFocus) _previousFocus->setFocus(Qt::PopupFocusReason);
  Q_EMIT dismissed();
  // Deferred because dismissal can run inside this widget's own press or key handler.
  deleteLater();
}

void OverlayEntry::place(QWidget* panel, QPoint topLeft) {
  panel->move(keptInside(topLeft, panel->size(), size()));
}

bool OverlayEntry::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize)
    setGeometry(parentWidget()->rect());
  return false;
}

void OverlayEntry::mousePressEvent(QMouseEvent* event) {
  // Only presses that no panel took arrive here.
  event->accept();
  dismiss();
}

void OverlayEntry::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    dismiss();
    return;
  }
  QWidget::keyPressEvent(event);
}

QPoint toWindow(const QWidget* from, QPoint point) {
  return from->mapTo(from->window(), point);
}

QPoint keptInside(QPoint topLeft, QSize size, QSize area) {
  // In an area 300 wide a panel 200 wide asked to x = 150 lands at 100; the inner qMax keeps the
  // upper bound from going below 0.
  return {qBound(0, topLeft.x(), qMax(0, area.width() - size.width())),
          qBound(0, topLeft.y(), qMax(0, area.height() - size.height()))};
}

}  // namespace lumra::core::ui
