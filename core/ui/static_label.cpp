/*
 * Paints a simple label from a kept text layout, and hands anything more complex to QLabel.
 * paintEvent() compares the kept text and font with the label's current ones, so setters need no
 * hooks to mark the layout old.
 */
#include "core/ui/static_label.h"

#include <QPainter>
#include <QStyle>

namespace lumra::core::ui {

StaticLabel::StaticLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
  setTextFormat(Qt::PlainText);
  _laidOut.setTextFormat(Qt::PlainText);
  _laidOut.setPerformanceHint(QStaticText::AggressiveCaching);
}

void StaticLabel::paintEvent(QPaintEvent* event) {
  // An unset indent is -1 in QLabel, hence the test for more than 0.
  if (wordWrap() || textFormat() != Qt::PlainText || margin() != 0 || indent() > 0 ||
      frameShape() != QFrame::NoFrame || text().contains('\n')) {
    QLabel::paintEvent(event);
    return;
  }
  if (_laidOut.text() != text() || _font != font()) {
    _laidOut.setText(text());
    _font = font();
    // Lays the text out in the label's font now, so that size() below measures what will be drawn.
    _laidOut.prepare(QTransform(), _font);
  }
  QPainter painter(this);
  // Placed as QLabel places its text: aligned inside the contents.
  const QRectF box = contentsRect();
  const QSizeF size = _laidOut.size();
  // Swaps left and right for right-to-left layouts. Left and top need no shift; in a box 100 wide,
  // a text 40 wide moves by 60 for right and 30 for centre.
  const Qt::Alignment align = QStyle::visualAlignment(layoutDirection(), alignment());
  qreal x = box.x();
  qreal y = box.y();
  if (align & Qt::AlignRight) x += box.width() - size.width();
  if (align & Qt::AlignHCenter) x += (box.width() - size.width()) / 2;
  if (align & Qt::AlignBottom) y += box.height() - size.height();
  if (align & Qt::AlignVCenter) y += (box.height() - size.height()) / 2;
  painter.setPen(palette().color(foregroundRole()));
  painter.drawStaticText(QPointF(x, y), _laidOut);
}

}  // namespace lumra::core::ui
