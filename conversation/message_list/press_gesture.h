#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace lumra::conversation {

// One left press on a message list's rows, from press to release. Held still for the
// long-press time it is a long press; moved beyond the drag distance, a drag. Qt gives the
// release to the widget under the press before the list (its implicit grab), so the gesture
// watches that widget: every release ends the press, and the release of a press that became a
// long press or a drag does nothing more there, so that a link, a quote, an author or a
// picture acts on a click only. GUI thread only.
class PressGesture final : public QObject {
 public:
  // `onReleased` runs once per press, when its release arrives.
  PressGesture(QWidget& viewport, int longPressMs, std::function<void()> onLongPress,
               std::function<void()> onReleased);

  // A left press that reached the viewport at `position`: the widgets under it passed it on.
  void press(QPoint position);
  // In the viewport's coordinates.
  void move(QPoint position);
  void release();
  QPoint position() const { return _position; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void stop();

  QWidget& _viewport;
  std::function<void()> _onLongPress;
  std::function<void()> _onReleased;
  QTimer _longPress;
  QPoint _position;
  QPointer<QWidget> _pressed;
  bool _active = false;
  // Became a long press or a drag: the release is the list's alone.
  bool _taken = false;
};

}  // namespace lumra::conversation
