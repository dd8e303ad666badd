#pragma once

#include <QPainter>
#include <QRectF>
#include <QSize>
#include <QString>

namespace lumra::inbox {

// The count pill of a chat row: the count below 100, else "99+".
class UnreadBadge {
 public:
  static QString text(int count);
  static QSize size(int count);
  // Draws the pill with its centre at the centre of `area`.
  static void paint(QPainter& painter, const QRectF& area, int count);
};

}  // namespace lumra::inbox
