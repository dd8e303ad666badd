/*
 * Draws a muted block the size a text would take in a font, with a faint light band looping across
 * it. The text is only measured, not drawn. paintEvent() hands the loop's progress to the static
 * paint(), which keeps no state of its own and so can serve other painters.
 */
#include "core/ui/skeleton.h"

#include <QLinearGradient>
#include <QPainter>

#include "core/ui/painting.h"
#include "core/ui/theme.h"

namespace lumra::core::ui {

namespace {
constexpr std::chrono::milliseconds kShimmerPeriod{1500};
}

Skeleton::Skeleton(const QString& text, const QFont& font, QWidget* parent)
    : QWidget(parent), _text(text), _shimmer(new LoopingAnimation(this, kShimmerPeriod)) {
  setFont(font);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize Skeleton::sizeHint() const {
  const QFontMetrics metrics(font());
  return QSize(metrics.horizontalAdvance(_text), metrics.height());
}

void Skeleton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  paint(painter, QRectF(rect()).adjusted(0, 2, 0, -2), _shimmer->progress());
}

void Skeleton::paint(QPainter& painter, const QRectF& box, qreal t) {
  const Theme& theme = appTheme();
  painter.save();
  // A light band sweeps from left to right across the block.
  const qreal band = box.width() * 0.6;
  // The gradient reaches one band to each side of the centre, so at both ends of the sweep it lies
  // outside the box and the loop restarts without a jump. For a box 100 wide at left 0, the centre
  // runs from -60 to 160.
  const qreal centre = box.left() - band + t * (box.width() + 2 * band);
  QLinearGradient gradient(centre - band, 0, centre + band, 0);
  gradient.setColorAt(0, theme.colors.muted);
  gradient.setColorAt(0.5, blend(theme.colors.muted, theme.colors.foreground, 0.08));
  gradient.setColorAt(1, theme.colors.muted);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(gradient);
  painter.drawRoundedRect(box, theme.radiusSm(), theme.radiusSm());
  painter.restore();
}

}  // namespace lumra::core::ui
