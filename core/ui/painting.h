#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRectF>

namespace lumra::core::ui {

// A rounded surface with a hairline border, drawn on the pixel grid so edges stay crisp.
void paintSurface(QPainter& painter, const QRectF& rect, qreal radius, const QColor& fill,
                  const QColor& border);

// A soft drop shadow under a floating surface; `rect` is the surface itself and the shadow
// spreads `blur` pixels around it, so the widget needs that much margin.
void paintShadow(QPainter& painter, const QRectF& rect, qreal radius, const QColor& color,
                 qreal blur);

// `image` scaled to cover `box`, what overflows at the sides cut, inside corners of `radius`.
void paintCover(QPainter& painter, const QRectF& box, const QImage& image, qreal radius);

// `color` with its alpha multiplied by `opacity`.
QColor withOpacity(QColor color, qreal opacity);

// Mixes `overlay` over `base` by `amount` (0..1).
QColor blend(const QColor& base, const QColor& overlay, qreal amount);

}  // namespace lumra::core::ui
