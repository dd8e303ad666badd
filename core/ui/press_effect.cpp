/*
 * An event filter records where the widget was pressed, and draw() paints the widget's picture
 * through a transform while that state lasts. The filter consumes nothing, so the widget still
 * handles its own events.
 */
#include "core/ui/press_effect.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWidget>
#include <cmath>

namespace lumra::core::ui {

PressEffect::PressEffect(QWidget* target, qreal scale, qreal tiltAngle)
    : QGraphicsEffect(target), _scale(scale), _tiltAngle(tiltAngle) {
  target->installEventFilter(this);
  target->setGraphicsEffect(this);
}

void PressEffect::setScale(qreal scale) {
  _scale = scale;
  update();
}

bool PressEffect::eventFilter(QObject*, QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress:
      _pressed = true;
      _pressPoint = static_cast<QMouseEvent*>(event)->position();
      update();
      break;
    case QEvent::MouseButtonRelease:
    case QEvent::Leave:
      // Leaving ends the press as a release does; without a press there is nothing to repaint.
      if (_pressed) {
        _pressed = false;
        update();
      }
      break;
    default:
      break;
  }
  return false;
}

void PressEffect::draw(QPainter* painter) {
  if (!_pressed) {
    drawSource(painter);
    return;
  }
  QPoint offset;
  const auto pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset);
  const QRectF box(offset, pixmap.deviceIndependentSize());
  const auto centre = box.center();
  // Lean about both axes in proportion to how far from the centre the press landed.
  const qreal dx = box.width() > 0 ? (_pressPoint.x() - box.width() / 2) / (box.width() / 2) : 0;
  // Runs from -1 at the top edge to 1 at the bottom: y = 75 in a box 100 high gives 0.5, half the
  // tilt.
  const qreal dy = box.height() > 0 ? (_pressPoint.y() - box.height() / 2) / (box.height() / 2) : 0;
  const qreal degrees = _tiltAngle * 180 / M_PI;
  QTransform transform;
  // The calls reach a point in reverse order: the centre goes to the origin, the box is scaled and
  // turned there, then moved back.
  transform.translate(centre.x(), centre.y());
  transform.rotate(-dy * degrees, Qt::XAxis);
  transform.rotate(dx * degrees, Qt::YAxis);
  transform.scale(_scale, _scale);
  transform.translate(-centre.x(), -centre.y());
  painter->save();
  painter->setRenderHint(QPainter::SmoothPixmapTransform);
  // Passing true adds this to the painter's existing transform instead of replacing it.
  painter->setWorldTransform(transform, true);
  painter->drawPixmap(offset, pixmap);
  painter->restore();
}

}  // namespace lumra::core::ui
