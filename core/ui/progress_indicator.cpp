#include "core/ui/progress_indicator.h"

#include <QPainter>

#include "core/ui/theme.h"

namespace lumra::core::ui {

namespace {
constexpr int kStepDegrees = 12;
constexpr int kFrameMs = 16;
constexpr int kArcDegrees = 270;
}  // namespace

ProgressIndicator::ProgressIndicator(int size, QWidget* parent) : QWidget(parent), _size(size) {
  setFixedSize(size, size);
  _timer.setInterval(kFrameMs);
  QObject::connect(&_timer, &QTimer::timeout, this, [this] {
    _angle = (_angle + kStepDegrees) % 360;
    update();
  });
}

void ProgressIndicator::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const qreal stroke = qMax(1.5, _size / 8.0);
  QPen pen(appTheme().colors.foreground, stroke);
  pen.setCapStyle(Qt::RoundCap);
  painter.setPen(pen);
  const QRectF box = QRectF(rect()).adjusted(stroke, stroke, -stroke, -stroke);
  // Qt counts arcs in sixteenths of a degree, counter-clockwise.
  painter.drawArc(box, -_angle * 16, kArcDegrees * 16);
}

void ProgressIndicator::showEvent(QShowEvent* event) {
  _timer.start();
  QWidget::showEvent(event);
}

void ProgressIndicator::hideEvent(QHideEvent* event) {
  _timer.stop();
  QWidget::hideEvent(event);
}

}  // namespace lumra::core::ui
