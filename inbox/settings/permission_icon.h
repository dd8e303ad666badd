#pragma once

#include <QWidget>

class QPainter;

namespace lumra::inbox {

// The green of granted permissions and ready messengers.
QColor grantedColor();

// A permission's state: a green check in a circle when granted, a red cancel mark otherwise.
void paintPermissionIcon(QPainter& painter, QRect box, bool granted);

// That icon as a widget.
class PermissionIcon final : public QWidget {
 public:
  PermissionIcon(bool granted, int size, QWidget* parent = nullptr);

  bool granted() const { return _granted; }
  QSize sizeHint() const override { return {_size, _size}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool _granted;
  int _size;
};

}  // namespace lumra::inbox
