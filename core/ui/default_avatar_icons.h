#pragma once

#include <QPainter>
#include <QRectF>

namespace lumra::core::ui {

// The default pictures of avatars and the avatar edit badge, drawn to fill `box`.
void paintPersonalDefaultIcon(QPainter& painter, const QRectF& box);
void paintGroupDefaultIcon(QPainter& painter, const QRectF& box);
void paintEditIcon(QPainter& painter, const QRectF& box);

}  // namespace lumra::core::ui
