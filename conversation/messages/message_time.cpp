/*
 * Formats a message's date once, at construction, in local time and with the C locale, so names in
 * the pattern come out in English whatever the system's language, and styles the resulting label.
 */
#include "conversation/messages/message_time.h"

#include <QLocale>

#include "core/ui/theme.h"

namespace lumra::conversation {

MessageTime::MessageTime(const QDateTime& date, const QString& timePattern, QWidget* parent)
    : StaticLabel(QLocale::c().toString(date.toLocalTime(), timePattern), parent) {
  const auto& theme = core::ui::appTheme();
  setFont(theme.typography.font(core::ui::TextSize::xs, QFont::Light));
  QPalette palette = this->palette();
  palette.setColor(QPalette::WindowText, theme.colors.mutedForeground);
  setPalette(palette);
  setTextInteractionFlags(Qt::NoTextInteraction);
}

}  // namespace lumra::conversation
