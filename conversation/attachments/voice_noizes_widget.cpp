/*
 * Paints the controller's samples as bars standing on the bottom edge and colours each by the
 * playback position. It keeps no state of its own and doesn't listen to the controller: the owner
 * must call update() on every change and keep the controller alive longer than this widget.
 */
#include "conversation/attachments/voice_noizes_widget.h"

#include <QPainter>
#include <cmath>

#include "core/ui/painting.h"
#include "core/ui/theme.h"

namespace lumra::conversation {

namespace {
constexpr qreal kFadedOpacity = 0.5;
}

VoiceNoizesWidget::VoiceNoizesWidget(const VoiceController& controller, QWidget* parent)
    : QWidget(parent), _controller(controller) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// 24 bars of 3 and 23 gaps of 1.5 make 106.5, rounded up to 107 so that the last bar isn't cut.
QSize VoiceNoizesWidget::sizeHint() const {
  const int bars = VoiceController::kSampleCount;
  return {int(std::ceil(bars * kBarWidth + (bars - 1) * kBarGap)), int(kMaxBarHeight)};
}

QColor VoiceNoizesWidget::barColor(int index) const {
  const QColor primary = core::ui::appTheme().colors.primary;
  const auto status = _controller.status();
  const bool active = status == VoicePlayStatus::playing || status == VoicePlayStatus::paused;
  // The cast keeps the fraction; whole-number division would give 0 until the very end. Halfway
  // through, bars 0 to 11 are solid and bar 12 is still faded, since 0.5 is not greater than
  // 12/24.
  const qreal played = qreal(_controller.position().count()) / _controller.duration().count();
  const bool solid = !active || played > qreal(index) / VoiceController::kSampleCount;
  return solid ? primary : core::ui::withOpacity(primary, kFadedOpacity);
}

void VoiceNoizesWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  const auto& samples = _controller.samples();
  for (int i = 0; i < VoiceController::kSampleCount; ++i) {
    const qreal height = samples[i] / 100 * kMaxBarHeight;
    const QRectF bar(i * (kBarWidth + kBarGap), this->height() - height, kBarWidth, height);
    painter.setBrush(barColor(i));
    painter.drawRoundedRect(bar, kBarWidth / 2, kBarWidth / 2);
  }
}

}  // namespace lumra::conversation
