#include "screen_pictures.h"

#include <QLinearGradient>
#include <QPainter>

namespace lumra::testing {

QImage landscape(QSize size) {
  // A new QImage has uninitialised pixels, so the sky has to cover the full rectangle first.
  QImage image(size, QImage::Format_RGB32);
  QPainter painter(&image);
  QLinearGradient sky(0, 0, 0, size.height());
  sky.setColorAt(0, QColor(70, 130, 200));
  sky.setColorAt(1, QColor(230, 180, 140));
  painter.fillRect(image.rect(), sky);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(250, 220, 120));
  // Both radii come from the height, which keeps the sun round: at 400 by 300 its centre is (280,
  // 105) and its radius 36.
  painter.drawEllipse(QPointF(size.width() * 0.7, size.height() * 0.35), size.height() * 0.12,
                      size.height() * 0.12);
  painter.setBrush(QColor(60, 110, 70));
  painter.drawEllipse(
      QRectF(-size.width() * 0.2, size.height() * 0.6, size.width() * 0.9, size.height() * 0.8));
  painter.setBrush(QColor(40, 90, 60));
  painter.drawEllipse(
      QRectF(size.width() * 0.4, size.height() * 0.65, size.width() * 0.9, size.height() * 0.8));
  return image;
}

QImage portrait(QSize size, QColor background) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(background);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(240, 205, 175));
  const qreal w = size.width();
  const qreal h = size.height();
  painter.drawEllipse(QPointF(w * 0.5, h * 0.4), w * 0.2, h * 0.22);
  painter.setBrush(background.darker(180));
  // The ellipse ends at 1.3 times the height, so only its upper part shows, as shoulders.
  painter.drawEllipse(QRectF(w * 0.15, h * 0.7, w * 0.7, h * 0.6));
  return image;
}

}  // namespace lumra::testing
