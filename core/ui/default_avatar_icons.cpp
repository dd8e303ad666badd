/*
 * Draws the default avatar pictures and the edit pencil as vector paths scaled to the given box.
 * The person and group pictures share one silhouette path and one fill in the theme's muted
 * foreground, while the pencil is stroked in the foreground colour. The painter's state is
 * restored after each drawing.
 */
#include "core/ui/default_avatar_icons.h"

#include <QPainterPath>

#include "core/ui/theme.h"

namespace lumra::core::ui {

namespace {

// A head and shoulders in a unit box, scaled into `box`.
QPainterPath silhouette(const QRectF& box) {
  const qreal w = box.width(), h = box.height();
  QPainterPath path;
  path.addEllipse(QRectF(box.left() + w * 0.28, box.top(), w * 0.44, h * 0.44));
  QPainterPath body;
  // The ellipse is 0.96 high from 0.52 down, so its middle is at 0.52 + 0.48 = 1.0, the bottom of
  // the box. Its upper half therefore ends exactly on the bottom edge.
  const QRectF shoulders(box.left(), box.top() + h * 0.52, w, h * 0.96);
  body.moveTo(shoulders.left(), box.bottom());
  // Starts at the left end and sweeps clockwise over the top to the right end.
  body.arcTo(shoulders, 180, -180);
  body.closeSubpath();
  path.addPath(body);
  return path;
}

void fill(QPainter& painter, const QPainterPath& path) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(appTheme().colors.mutedForeground);
  painter.drawPath(path);
  painter.restore();
}

}  // namespace

void paintPersonalDefaultIcon(QPainter& painter, const QRectF& box) {
  fill(painter, silhouette(box));
}

void paintGroupDefaultIcon(QPainter& painter, const QRectF& box) {
  // Two people, the one in front drawn over a gap cut out of the one behind.
  const qreal s = box.width() * 0.72;
  // In a box 100 by 100 the back figure covers x 28 to 100 and y 8 to 80, the front one x 0 to 72
  // and y 28 to 100.
  const QRectF back(box.right() - s, box.top() + box.height() * 0.08, s, s);
  const QRectF front(box.left(), box.bottom() - s, s, s);
  const QPainterPath frontPath = silhouette(front);
  QPainterPathStroker stroker;
  // Half of the stroke lies outside the outline, so the visible gap is 0.06 of the box width.
  stroker.setWidth(box.width() * 0.12);
  const QPainterPath gap = stroker.createStroke(frontPath).united(frontPath);
  fill(painter, silhouette(back).subtracted(gap).united(frontPath));
}

void paintEditIcon(QPainter& painter, const QRectF& box) {
  // A pencil from the lower left to the upper right.
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  const qreal w = box.width();
  QPen pen(appTheme().colors.foreground, w * 0.12, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  // Both coordinates scale with the width, so the pencil keeps its shape in a box that is not
  // square.
  const auto at = [&](qreal x, qreal y) { return QPointF(box.left() + x * w, box.top() + y * w); };
  QPainterPath pencil;
  pencil.moveTo(at(0.15, 0.85));
  pencil.lineTo(at(0.18, 0.65));
  pencil.lineTo(at(0.65, 0.18));
  pencil.lineTo(at(0.82, 0.35));
  pencil.lineTo(at(0.35, 0.82));
  pencil.closeSubpath();
  painter.drawPath(pencil);
  painter.drawLine(at(0.55, 0.28), at(0.72, 0.45));
  painter.restore();
}

}  // namespace lumra::core::ui
