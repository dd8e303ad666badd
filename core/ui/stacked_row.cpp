/*
 * Paints child widgets as a row of overlapping, bordered circles. The children stay hidden and
 * serve as sources: paintEvent() renders them into pixmaps, then draws those clipped to the places
 * circleRect() gives. The pixmaps are kept between paints and taken again when their number, their
 * size or the screen's pixel ratio no longer fits, or after refresh().
 */
#include "core/ui/stacked_row.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include "core/ui/theme.h"

namespace lumra::core::ui {

StackedRow::StackedRow(std::vector<QWidget*> children, QWidget* parent)
    : QWidget(parent), _children(std::move(children)), _borderColor(appTheme().colors.secondary) {
  // The children are painted through this widget, clipped, never on their own.
  for (QWidget* child : _children) {
    child->setParent(this);
    child->hide();
  }
  setFixedSize(sizeHint());
}

void StackedRow::setBorderColor(const QColor& color) {
  _borderColor = color;
  update();
}

void StackedRow::refresh() {
  // An empty list no longer matches the number of children, which is what makes the next paint
  // render them again.
  _pictures.clear();
  update();
}

QSize StackedRow::rowSize(int count) {
  // Each circle after the first adds one step: 3 children take 2 * 10 + 22 = 42. None is a case of
  // its own, as the formula would give 12.
  return count == 0 ? QSize(0, kSize) : QSize((count - 1) * kOffsetStep + kSize, kSize);
}

QRect StackedRow::circleRect(int index, int count) {
  const int width = rowSize(count).width();
  // Counted from the right edge: of 3 children, the first starts at x 20 and the last at 0.
  return QRect(width - kSize - index * kOffsetStep, 0, kSize, kSize);
}

void StackedRow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  const int count = int(_children.size());
  const qreal dpr = devicePixelRatioF();
  // Rendering a widget costs far more than drawing its picture, and rows repaint on every
  // scrolled frame.
  bool stale = _pictures.size() != _children.size() || _picturesRatio != dpr;
  for (size_t i = 0; !stale && i < _children.size(); ++i)
    stale = _pictures[i].deviceIndependentSize() != QSizeF(_children[i]->size());
  if (stale) {
    _pictures.clear();
    for (QWidget* child : _children) {
      QPixmap picture(child->size() * dpr);
      picture.setDevicePixelRatio(dpr);
      picture.fill(Qt::transparent);
      // Without the window background flag, whatever a child leaves unpainted stays transparent.
      child->render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
      _pictures.push_back(std::move(picture));
    }
    _picturesRatio = dpr;
  }
  for (int i = 0; i < count; ++i) {
    const QRectF outer = circleRect(i, count);
    painter.setPen(Qt::NoPen);
    painter.setBrush(_borderColor);
    // The border is a full disc; the picture covers its middle, 18 across, and leaves a ring of 2.
    painter.drawEllipse(outer);
    const QRectF inner = outer.adjusted(kBorderWidth, kBorderWidth, -kBorderWidth, -kBorderWidth);
    const QPixmap& picture = _pictures[size_t(i)];
    QPainterPath clip;
    clip.addEllipse(inner);
    painter.save();
    painter.setClipPath(clip);
    // The source rectangle is in the pixmap's own pixels, so at ratio 2 a child 22 wide is read as
    // 44.
    painter.drawPixmap(inner, picture, QRectF(QPointF(0, 0), QSizeF(picture.size())));
    painter.restore();
  }
}

}  // namespace lumra::core::ui
