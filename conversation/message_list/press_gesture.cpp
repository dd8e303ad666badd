/*
 * Tells a click from a long press or a drag with a one-shot timer and the distance moved. Moves
 * and releases arrive through direct calls or through the filter on the pressed widget, and both
 * routes use the same methods. Ending the press clears `_active`, so a release seen twice runs the
 * callback once.
 */
#include "conversation/message_list/press_gesture.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

namespace lumra::conversation {

PressGesture::PressGesture(QWidget& viewport, int longPressMs, std::function<void()> onLongPress,
                           std::function<void()> onReleased)
    : _viewport(viewport),
      _onLongPress(std::move(onLongPress)),
      _onReleased(std::move(onReleased)) {
  _longPress.setSingleShot(true);
  _longPress.setInterval(longPressMs);
  connect(&_longPress, &QTimer::timeout, this, [this] {
    _taken = true;
    _onLongPress();
  });
}

void PressGesture::press(QPoint position) {
  // Takes the filter off the widget of an earlier press that is still open.
  stop();
  _active = true;
  _taken = false;
  _position = position;
  // The widget Qt gives the release to.
  _pressed = _viewport.childAt(position);
  if (_pressed) _pressed->installEventFilter(this);
  _longPress.start();
}

void PressGesture::move(QPoint position) {
  // The distance is the sum of both axes: 3 across and 4 down count as 7.
  if (!_active || (position - _position).manhattanLength() <= QApplication::startDragDistance())
    return;
  _longPress.stop();
  _taken = true;
}

void PressGesture::release() {
  if (!_active) return;
  stop();
  _onReleased();
}

void PressGesture::stop() {
  _longPress.stop();
  _active = false;
  if (_pressed) _pressed->removeEventFilter(this);
  _pressed = nullptr;
}

bool PressGesture::eventFilter(QObject* watched, QEvent* event) {
  if (watched != _pressed) return false;
  switch (event->type()) {
    case QEvent::MouseMove: {
      const QPointF global = static_cast<QMouseEvent*>(event)->globalPosition();
      move(_viewport.mapFromGlobal(global.toPoint()));
      return false;
    }
    case QEvent::MouseButtonRelease: {
      if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton) return false;
      const bool taken = _taken;
      release();
      // True keeps the release from the widget; a plain click returns false and goes through.
      return taken;
    }
    default:
      return false;
  }
}

}  // namespace lumra::conversation
