#include "inbox/chats/tile/drag_feedback.h"

#include <QCursor>
#include <QPainter>
#include <QtMath>

namespace lumra::inbox {

namespace {

// The common ease-in-out curve.
QEasingCurve easeInOut() {
  QEasingCurve curve(QEasingCurve::BezierSpline);
  curve.addCubicBezierSegment(QPointF(0.42, 0), QPointF(0.58, 1), QPointF(1, 1));
  return curve;
}

qreal heightFor(const QPixmap& image, int width) {
  const QSizeF size = image.deviceIndependentSize();
  return size.width() > 0 ? size.height() * width / size.width() : 0;
}

}  // namespace

DragFeedback::DragFeedback(QPixmap image, DialogPtr dialog,
                           core::ValueNotifier<DialogPtr>* draggedOver)
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowTransparentForInput),
      _image(std::move(image)),
      _dialog(std::move(dialog)) {
  setAttribute(Qt::WA_TranslucentBackground);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_ShowWithoutActivating);
  resize(kWidth, qCeil(heightFor(_image, kWidth)));
  _resize.setDuration(static_cast<int>(kResizeDuration.count()));
  _resize.setEasingCurve(easeInOut());
  connect(&_resize, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    _boxWidth = value.toInt();
    update();
  });
  if (draggedOver) {
    _draggedOver = draggedOver->listen([this](const DialogPtr& over) {
      resizeTo(over && over->id() == _dialog->id() ? kOverTabWidth : kWidth);
    });
  }
}

void DragFeedback::followPointer() { move(QCursor::pos()); }

void DragFeedback::resizeTo(int width) {
  _resize.stop();
  if (_boxWidth == width) return;
  _resize.setStartValue(_boxWidth);
  _resize.setEndValue(width);
  _resize.start();
}

void DragFeedback::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawPixmap(QRectF(0, 0, _boxWidth, heightFor(_image, _boxWidth)), _image,
                     QRectF(_image.rect()));
}

}  // namespace lumra::inbox
