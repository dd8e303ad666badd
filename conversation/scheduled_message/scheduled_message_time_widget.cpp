/*
 * Draws the two marks that can stand beside a scheduled message: a link-like button with the time
 * it goes out, and a label for one that failed. The button has no style of its own from Qt: its
 * text is made once at construction, sizeHint() measures it, and paintEvent() draws it by hand.
 */
#include "conversation/scheduled_message/scheduled_message_time_widget.h"

#include <QPainter>

#include "core/ui/painting.h"
#include "core/ui/theme.h"
#include "core/utils/utils.h"

namespace lumra::conversation {

namespace {

// Shared by both marks, so they look alike in the same place.
QFont markFont() {
  return core::ui::appTheme().typography.font(core::ui::TextSize::xs, QFont::Light);
}

}  // namespace

ScheduledMessageTimeWidget::ScheduledMessageTimeWidget(const QDateTime& sendDate,
                                                       core::SendLaterMessageType type,
                                                       QWidget* parent)
    : QAbstractButton(parent) {
  setText(timeText(sendDate, type));
  setFont(markFont());
  setCursor(Qt::PointingHandCursor);
  // Keeps the button at its sizeHint(), so only the text itself takes clicks.
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QString ScheduledMessageTimeWidget::timeText(const QDateTime& sendDate, core::SendLaterMessageType type) {
  QString text = QStringLiteral("Scheduled for ") + core::Utils::getScheduledMessageTime(sendDate);
  if (type == core::SendLaterMessageType::ifNoReply) text += QStringLiteral(" (if no reply)");
  return text;
}

QSize ScheduledMessageTimeWidget::sizeHint() const {
  // Measured with the plain font plus one spare pixel: a text 180 wide gives 181.
  const QFontMetrics metrics(font());
  return {metrics.horizontalAdvance(text()) + 1, metrics.height()};
}

void ScheduledMessageTimeWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // A copy, so the underline under the pointer doesn't change the widget's own font or its size.
  QFont font = this->font();
  font.setUnderline(underMouse());
  painter.setFont(font);
  painter.setPen(isDown() ? core::ui::withOpacity(kAccent, 0.7) : kAccent);
  painter.drawText(rect(), Qt::AlignRight | Qt::AlignVCenter, text());
}

ScheduledMessageFailedWidget::ScheduledMessageFailedWidget(QWidget* parent)
    : QLabel(kText, parent) {
  setFont(markFont());
  // Changes a copy of the palette and sets it on this label only; the theme's color is read once,
  // here.
  QPalette palette = this->palette();
  palette.setColor(QPalette::WindowText,
                   core::ui::withOpacity(core::ui::appTheme().colors.destructive, 0.8));
  setPalette(palette);
}

}  // namespace lumra::conversation
