/*
 * Works out how large a message's media may be and provides the widget that keeps to it.
 * MediaShape turns pixel sizes into a ratio and a largest size; MediaBox reports these to the
 * layout system, stretches its single child over itself and paints a rounded fill while it has
 * none.
 */
#include "telegram/module/message/content/media_box.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace lumra::telegram {

namespace {
constexpr int kMaxVideoHeight = 450;
}

qreal MediaShape::ratioOf(double width, double height) {
  // A zero height gives infinity or NaN and a zero width gives 0; they all fall back to 1.
  const double ratio = width / height;
  return std::isfinite(ratio) && ratio > 0 ? ratio : 1;
}

MediaShape MediaShape::ofPixels(int width, int height) {
  const qreal ratio = ratioOf(width, height);
  // The bound holds on the long side; the other follows from the ratio.
  if (height > width) return {ratio, QSizeF(height * ratio, height).toSize()};
  return {ratio, QSizeF(width, width / ratio).toSize()};
}

MediaShape MediaShape::ofVideo(int width, int height) {
  const qreal ratio = width == 0 || height == 0 ? 1 : qreal(width) / height;
  qreal w = width;
  qreal h = height;
  // A 1280 by 720 video has ratio 1.78, so it is cut to 450 tall and 800 wide.
  if (h > kMaxVideoHeight) {
    h = kMaxVideoHeight;
    w = kMaxVideoHeight * ratio;
  }
  if (h > w) return {ratio, QSizeF(h * ratio, h).toSize()};
  return {ratio, QSizeF(w, w / ratio).toSize()};
}

int MediaShape::heightForWidth(int width) const {
  // For a largest size of 800 by 450, a width of 400 gives 225, and a width of 1000 still gives
  // 450.
  return qRound(std::min(width, maxSize.width()) / aspectRatio);
}

MediaBox::MediaBox(MediaShape shape, QWidget* parent) : QWidget(parent) {
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  setShape(shape);
}

void MediaBox::setShape(MediaShape shape) {
  _shape = shape;
  setMaximumWidth(std::max(1, _shape.maxSize.width()));
  updateGeometry();
}

void MediaBox::setPlaceholderFill(qreal radius, QColor fill) {
  _radius = radius;
  _fill = fill;
  update();
}

void MediaBox::setContent(QWidget* content) {
  // Setting the same widget again must not delete it.
  if (_content == content) return;
  delete _content;
  _content = content;
  if (content) {
    content->setParent(this);
    content->setGeometry(rect());
    // A child added to a parent that is already visible stays hidden until it is shown.
    content->show();
  }
  update();
}

void MediaBox::resizeEvent(QResizeEvent*) {
  if (_content) _content->setGeometry(rect());
}

void MediaBox::paintEvent(QPaintEvent*) {
  // The fill is an invalid colour until setPlaceholderFill is called, so a plain box paints
  // nothing.
  if (_content || !_fill.isValid()) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath box;
  box.addRoundedRect(QRectF(rect()), _radius, _radius);
  painter.fillPath(box, _fill);
}

}  // namespace lumra::telegram
