#include "inbox/chats/tile/unread_badge.h"

#include <QFontMetrics>

#include "core/ui/theme.h"

namespace lumra::inbox {

namespace {
constexpr int kMinWidth = 11;
constexpr int kPaddingX = 6;
constexpr int kPaddingY = 1;

QFont badgeFont() {
  return core::ui::appTheme().typography.font(core::ui::TextSize::xs);
}
}  // namespace

QString UnreadBadge::text(int count) {
  return count < 100 ? QString::number(count) : QStringLiteral("99+");
}

QSize UnreadBadge::size(int count) {
  const QFontMetrics metrics(badgeFont());
  const int height = metrics.height() + 2 * kPaddingY;
  const int width = metrics.horizontalAdvance(text(count)) + 2 * kPaddingX;
  return {qMax(qMax(kMinWidth, width), height), height};
}

void UnreadBadge::paint(QPainter& painter, const QRectF& area, int count) {
  const auto& colors = core::ui::appTheme().colors;
  QRectF pill(QPointF(), QSizeF(size(count)));
  pill.moveCenter(area.center());
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(colors.primary);
  painter.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
  painter.setFont(badgeFont());
  painter.setPen(colors.primaryForeground);
  painter.drawText(pill, Qt::AlignCenter, text(count));
  painter.restore();
}

}  // namespace lumra::inbox
