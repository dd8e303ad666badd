/*
 * Paints a clock glyph with a round count badge near the top right corner. setState() stores what
 * to show and repaints only on a change; clicking is left to the button base class.
 */
#include "conversation/chat/scheduled_messages_icon.h"

#include <QPainter>

#include "core/assets/bootstrap_icons.h"
#include "core/ui/theme.h"

namespace lumra::conversation {

namespace {

constexpr int kClockIconSize = 16;
constexpr int kBadgeInset = 3;
constexpr int kBadgeMinSize = 8;
constexpr int kCountPointSize = 10;

}  // namespace

ScheduledMessagesIcon::ScheduledMessagesIcon(QWidget* parent) : QAbstractButton(parent) {
  setFocusPolicy(Qt::NoFocus);
  setCursor(Qt::PointingHandCursor);
  setAccessibleName(QStringLiteral("Scheduled messages"));
}

void ScheduledMessagesIcon::setState(bool isShown, int count, bool hasFailed) {
  if (_shown == isShown && _count == count && _failed == hasFailed) return;
  _shown = isShown;
  _count = count;
  _failed = hasFailed;
  update();
}

// A failure outranks the shown state: with both set, the badge takes the failed colour while the
// clock keeps the shown one.
QColor ScheduledMessagesIcon::badgeColor() const {
  if (_failed) return QColor::fromRgba(kFailedColor);
  if (_shown) return QColor::fromRgba(kShownColor);
  return core::ui::appTheme().colors.primary;
}

void ScheduledMessagesIcon::paintEvent(QPaintEvent*) {
  const auto& theme = core::ui::appTheme();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setFont(core::BootstrapIcons::app().font(kClockIconSize));
  painter.setPen(_shown ? QColor::fromRgba(kShownColor) : theme.colors.foreground);
  painter.drawText(rect(), Qt::AlignCenter, core::BootstrapIcons::app().glyph("clock"));

  QFont countFont = theme.typography.font(core::ui::TextSize::xs, QFont::Medium);
  countFont.setPointSize(kCountPointSize);
  const QString text = QString::number(_count);
  const QFontMetrics metrics(countFont);
  // The largest need sets the side, so the badge stays a circle. With a text height of 14, a count
  // 6 wide gives max(8, 14, 10) = 14, and one 18 wide gives max(8, 14, 22) = 22.
  const int side = std::max({kBadgeMinSize, metrics.height(), metrics.horizontalAdvance(text) + 4});
  // The right edge is fixed and a wider count grows to the left: at width 32 and side 14 the badge
  // spans 15 to 29.
  const QRectF badge(width() - kBadgeInset - side, kBadgeInset, side, side);
  painter.setPen(Qt::NoPen);
  painter.setBrush(badgeColor());
  painter.drawEllipse(badge);
  painter.setFont(countFont);
  painter.setPen(QColor::fromRgba(kCountColor));
  painter.drawText(badge, Qt::AlignCenter, text);
}

}  // namespace lumra::conversation
