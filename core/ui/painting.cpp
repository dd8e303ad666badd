/*
 * Drawing helpers for floating surfaces and pictures, plus two colour mixers. The painting
 * functions save and restore the painter, so the caller gets its pen, brush, hints and clip back.
 * The shadow also fills the area under the surface, so it has to be painted first.
 */
#include "core/ui/painting.h"

#include <QPainterPath>

namespace lumra::core::ui {

void paintSurface(QPainter& painter, const QRectF& rect, qreal radius, const QColor& fill,
                  const QColor& border) {
  painter.save();
  if (border.alpha() == 255) {
    // Antialiased filling costs by area and surfaces can be large: the fill goes without it,
    // inside the opaque antialiased border that hides its edge.
    const QRectF outline = rect.adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(outline.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5, radius - 0.5);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(border, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(outline, radius, radius);
  } else {
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset centres the 1-pixel pen on a pixel row: an edge at 0 is drawn at 0.5
    // and covers 0 to 1. With no border the fill takes the whole rectangle.
    const QRectF r = border.alpha() > 0 ? rect.adjusted(0.5, 0.5, -0.5, -0.5) : rect;
    painter.setPen(border.alpha() > 0 ? QPen(border, 1) : Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(r, radius, radius);
  }
  painter.restore();
}

void paintShadow(QPainter& painter, const QRectF& rect, qreal radius, const QColor& color,
                 qreal blur) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  const int steps = qMax(1, qRound(blur));
  // Stacked translucent rings approximate a gaussian falloff without an offscreen blur.
  for (int i = steps; i >= 1; --i) {
    const qreal t = qreal(i) / steps;
    QColor c = color;
    // With blur 12, i = 12 has alpha 0 and i = 6 a factor of 0.25 * 2.5 / 12, about 0.05; the
    // shapes overlap, so the shade builds up towards the surface.
    c.setAlphaF(color.alphaF() * (1 - t) * (1 - t) * 2.5 / steps);
    painter.setBrush(c);
    const qreal grow = blur * t;
    painter.drawRoundedRect(rect.adjusted(-grow, -grow + blur * 0.25, grow, grow + blur * 0.25),
                            radius + grow, radius + grow);
  }
  painter.restore();
}

QColor withOpacity(QColor color, qreal opacity) {
  color.setAlphaF(color.alphaF() * opacity);
  return color;
}

QColor blend(const QColor& base, const QColor& overlay, qreal amount) {
  // A half-transparent overlay at amount 0.5 gives a = 0.25; the result keeps the base's alpha.
  const qreal a = qBound(0.0, amount * overlay.alphaF(), 1.0);
  return QColor::fromRgbF(base.redF() + (overlay.redF() - base.redF()) * a,
                          base.greenF() + (overlay.greenF() - base.greenF()) * a,
                          base.blueF() + (overlay.blueF() - base.blueF()) * a, base.alphaF());
}

void paintCover(QPainter& painter, const QRectF& box, const QImage& image, qreal radius) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  QPainterPath clip;
  clip.addRoundedRect(box, radius, radius);
  painter.setClipPath(clip);
  // A 400x200 image in a 100x100 box is drawn at 200x100 from 50 pixels left of the box, and the
  // clip cuts both sides.
  const QSizeF drawn = QSizeF(image.size()).scaled(box.size(), Qt::KeepAspectRatioByExpanding);
  const QPointF topLeft(box.x() + (box.width() - drawn.width()) / 2,
                        box.y() + (box.height() - drawn.height()) / 2);
  painter.drawImage(QRectF(topLeft, drawn), image);
  painter.restore();
}

}  // namespace lumra::core::ui
