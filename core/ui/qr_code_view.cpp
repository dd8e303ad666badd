/*
 * Encodes the text once, in the constructor, into an image of one pixel per module, and scales
 * that image up at each repaint. When encoding fails the image stays null and the widget paints
 * plain white.
 */
#include "core/ui/qr_code_view.h"

#include <qrencode.h>

#include <QPainter>

namespace lumra::core::ui {

namespace {

QImage encode(const QString& text) {
  QRcode* code = QRcode_encodeString(text.toUtf8().constData(), 0, QR_ECLEVEL_M, QR_MODE_8, 1);
  if (!code) return {};
  QImage modules(code->width, code->width, QImage::Format_Mono);
  // In a mono image setPixel takes a colour index, not a colour, so these two entries decide that
  // a set bit is black.
  modules.setColor(0, qRgb(255, 255, 255));
  modules.setColor(1, qRgb(0, 0, 0));
  for (int y = 0; y < code->width; ++y)
    for (int x = 0; x < code->width; ++x)
      modules.setPixel(x, y, code->data[y * code->width + x] & 1);
  QRcode_free(code);
  return modules;
}

}  // namespace

QrCodeView::QrCodeView(const QString& text, int side, int margin, QWidget* parent)
    : QWidget(parent), _text(text), _side(side), _margin(margin), _modules(encode(text)) {
  setFixedSize(sizeHint());
}

QSize QrCodeView::sizeHint() const {
  return QSize(_side + 2 * _margin, _side + 2 * _margin);
}

void QrCodeView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::white);
  if (_modules.isNull()) return;
  // Whole pixels per module keep the code sharp; what is left over joins the margin.
  const int scale = qMax(1, _side / _modules.width());
  const int drawn = scale * _modules.width();
  // With side 200, margin 16 and 29 modules, scale is 6 and drawn 174, so the code starts at (232
  // - 174) / 2 = 29.
  const QRect target((width() - drawn) / 2, (height() - drawn) / 2, drawn, drawn);
  painter.drawImage(target, _modules);
}

}  // namespace lumra::core::ui
