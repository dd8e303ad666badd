/*
 * Measures and paints a key cap in the theme's extra-small medium font. The static functions do
 * the work from their arguments and the theme alone, and the widget calls them with its stored key
 * and minimum width, so widget and painted rows look alike.
 */
#include "core/ui/key_caption.h"

#include <QPainter>
#include <algorithm>

#include "core/ui/painting.h"
#include "core/ui/theme.h"

namespace lumra::core::ui {

KeyCaption::KeyCaption(const QString& key, int minimumWidth, QWidget* parent)
    : QWidget(parent), _key(key), _minimumWidth(minimumWidth) {
  setFont(capFont());
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QFont KeyCaption::capFont() {
  return appTheme().typography.font(TextSize::xs, QFont::Medium);
}

QSize KeyCaption::capSize(const QString& key, int minimumWidth) {
  const Theme& theme = appTheme();
  const int height = theme.spacingPx(6);
  const int width = QFontMetrics(capFont()).horizontalAdvance(key) + theme.spacingPx(4);
  // The height is also a lower bound for the width, so a narrow key such as a single letter
  // becomes a square rather than a sliver.
  return QSize(std::max({width, height, minimumWidth}), height);
}

void KeyCaption::paintCap(QPainter& painter, const QRectF& box, const QString& key) {
  const Theme& theme = appTheme();
  painter.save();
  // A darker lip under the cap gives it depth.
  paintSurface(painter, box, theme.radiusMd(), blend(theme.colors.muted, QColor(0, 0, 0), 0.5),
               QColor(0, 0, 0, 0));
  // The face ends 2 pixels above the box, which leaves that much of the lip in view. The text is
  // centred in the same shortened box, so it sits in the middle of the face.
  paintSurface(painter, box.adjusted(0, 0, 0, -2), theme.radiusMd(), theme.colors.muted,
               theme.colors.border);
  painter.setFont(capFont());
  painter.setPen(theme.colors.foreground);
  painter.drawText(box.adjusted(0, 0, 0, -2), Qt::AlignCenter, key);
  painter.restore();
}

QSize KeyCaption::sizeHint() const { return capSize(_key, _minimumWidth); }

void KeyCaption::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  paintCap(painter, rect(), _key);
}

}  // namespace lumra::core::ui
