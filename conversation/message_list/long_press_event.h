#pragma once

#include <QEvent>
#include <QPoint>

namespace lumra::conversation {

// A left press held still on a message list: the list sends it to the widget under the press,
// then to its parents in turn, until one accepts it. It comes ignored.
class LongPressEvent final : public QEvent {
 public:
  explicit LongPressEvent(QPoint position) : QEvent(eventType()), _position(position) { ignore(); }

  static QEvent::Type eventType() {
    static const auto type = QEvent::Type(QEvent::registerEventType());
    return type;
  }
  // In the receiver's coordinates.
  QPoint position() const { return _position; }

 private:
  QPoint _position;
};

}  // namespace lumra::conversation
