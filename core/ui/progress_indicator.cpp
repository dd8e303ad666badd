/*
 * Paints a three-quarter arc whose start follows the animation's progress.
 */
#include "core/ui/progress_indicator.h"

#include <QPainter>

#include "core/ui/theme.h"

namespace lumra::core::ui {

namespace {
constexpr std::chrono::milliseconds kTurn{480};
constexpr int kArcDegrees = 270;
}  // namespace

ProgressIndicator::ProgressIndicator(int size, QWidget* parent)
    : QWidget(parent), _size(size), _turn(new LoopingAnimation(this, kTurn)) {
  setFixedSize(size, size);
}

void ProgressIndicator::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // Size 16 gives a 2-pixel stroke; below 12 the 1.5 minimum applies.
  const qreal stroke = qMax(1.5, _size / 8.0);
  QPen pen(appTheme().colors.foreground, stroke);
  pen.setCapStyle(Qt::RoundCap);
  painter.setPen(pen);
  // The pen is centred on the arc, so without an inset half its width would fall outside the
  // widget.
  const QRectF box = QRectF(rect()).adjusted(stroke, stroke, -stroke, -stroke);
  // Qt counts arcs in sixteenths of a degree, counter-clockwise.
  const int angle = qRound(_turn->progress() * 360);
  // The minus makes the turn clockwise: progress 0.25 starts the arc at -90 degrees, passed as
  // -1440.
  painter.drawArc(box, -angle * 16, kArcDegrees * 16);
}

}  // namespace lumra::core::ui
