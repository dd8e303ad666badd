#pragma once

#include <QGraphicsEffect>
#include <QPointF>

namespace lumra::core::ui {

// While the widget is pressed it is drawn shrunk to `scale` and leaning by up to `tiltAngle`
// (radians) towards the pressed point. The widget keeps its size and events.
class PressEffect final : public QGraphicsEffect {
 public:
  PressEffect(QWidget* target, qreal scale, qreal tiltAngle);

  bool isPressed() const { return _pressed; }
  void setScale(qreal scale);

 protected:
  void draw(QPainter* painter) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  qreal _scale;
  qreal _tiltAngle;
  bool _pressed = false;
  QPointF _pressPoint;
};

}  // namespace lumra::core::ui
