#pragma once

#include <QWidget>
#include <functional>

#include "features/reminders/reminder_entity.h"

class QLabel;

namespace lumra::core::ui {
class Button;
}

namespace lumra::inbox {

// One due reminder: the person's name above the text, and at the right its time, or, while
// the pointer is over the tile, a check button that marks it done. Pressing the tile opens
// the person's chat.
class ReminderNotificationTile : public QWidget {
  Q_OBJECT
 public:
  ReminderNotificationTile(const features::ReminderEntity& reminder, const QString& name,
                           std::function<void()> onDone, std::function<void()> onPressed,
                           QWidget* parent = nullptr);

  core::ui::Button* doneButton() const { return _done; }
  QLabel* timeLabel() const { return _time; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void setHovered(bool hovered);

  std::function<void()> _onPressed;
  core::ui::Button* _done;
  QLabel* _time;
  bool _hovered = false;
  bool _pressed = false;
};

}  // namespace lumra::inbox
