/*
 * Shows a length of time as minutes and seconds in a small, muted label, with the formatting in a
 * static function that needs no widget.
 */
#include "conversation/attachments/voice_time_widget.h"

#include "core/ui/theme.h"

namespace lumra::conversation {

VoiceTimeWidget::VoiceTimeWidget(std::chrono::milliseconds duration, QWidget* parent)
    : QLabel(parent) {
  setFont(core::ui::appTheme().typography.font(core::ui::TextSize::xs));
  QPalette colors = palette();
  colors.setColor(QPalette::WindowText, core::ui::appTheme().colors.mutedForeground);
  setPalette(colors);
  setDuration(duration);
}

void VoiceTimeWidget::setDuration(std::chrono::milliseconds duration) {
  setText(timeText(duration));
}

// The cast drops the part of a second, so 65,900 ms reads "01:05". Two digits are a minimum width:
// 100 minutes gives "100:00".
QString VoiceTimeWidget::timeText(std::chrono::milliseconds duration) {
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(duration).count();
  return QStringLiteral("%1:%2")
      .arg(seconds / 60, 2, 10, QLatin1Char('0'))
      .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

}  // namespace lumra::conversation
