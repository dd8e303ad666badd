#include "core/ui/key_caption.h"

#include <QPainter>
#include <algorithm>

#include "core/ui/painting.h"
#include "core/ui/theme.h"

namespace lumra::core::ui {

KeyCaption::KeyCaption(const QString& key, int minimumWidth, QWidget* parent)
    : QWidget(parent), _key(key), _minimumWidth(minimumWidth) {
  setFont(appTheme().typography.font(TextSize::xs, QFont::Medium));
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize KeyCaption::sizeHint() const {
  const Theme& theme = appTheme();
  const int height = theme.spacingPx(6);
  const int width = QFontMetrics(font()).horizontalAdvance(_key) + theme.spacingPx(4);
  return QSize(std::max({width, height, _minimumWidth}), height);
}

void KeyCaption::paintEvent(QPaintEvent*) {
  const Theme& theme = appTheme();
  QPainter painter(this);
  const QRectF box = rect();
  // A darker lip under the cap gives it depth.
  paintSurface(painter, box, theme.radiusMd(), blend(theme.colors.muted, QColor(0, 0, 0), 0.5),
               QColor(0, 0, 0, 0));
  paintSurface(painter, box.adjusted(0, 0, 0, -2), theme.radiusMd(), theme.colors.muted,
               theme.colors.border);
  painter.setFont(font());
  painter.setPen(theme.colors.foreground);
  painter.drawText(box.adjusted(0, 0, 0, -2), Qt::AlignCenter, _key);
}

}  // namespace lumra::core::ui
