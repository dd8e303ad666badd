/*
 * Draws a cancel button with a progress arc stacked over it. The ring is a sibling made after the
 * button and covers the same square, so it paints on top while clicks fall through to the button.
 * New progress reaches the ring only through setProgress, which stores it and asks for a repaint.
 */
#include "conversation/attachments/voice_loading_widget.h"

#include <QPainter>

#include "core/ui/button.h"
#include "core/ui/theme.h"

namespace lumra::conversation {

namespace {
constexpr std::chrono::milliseconds kTurn{2000};
constexpr qreal kRingWidth = 2;
}  // namespace

class VoiceLoadingWidget::Ring final : public QWidget {
 public:
  explicit Ring(QWidget* parent)
      : QWidget(parent), _turn(new core::ui::LoopingAnimation(this, kTurn)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }
  qreal progress = 0;

 protected:
  // The arc starts at twelve o'clock and its negative span runs clockwise: progress 0.25 gives
  // 1440 sixteenths, a quarter circle. The painter's rotation then turns the whole arc, start
  // point included.
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(QRectF(rect()).center());
    painter.rotate(360 * _turn->progress());
    // Half of the stroke lies outside its path, so taking off the full width leaves 1 px free
    // inside the widget's edge.
    const qreal radius = std::min(width(), height()) / 2.0 - kRingWidth;
    painter.setPen(QPen(core::ui::appTheme().colors.primaryForeground, kRingWidth, Qt::SolidLine,
                        Qt::RoundCap));
    // Qt counts arcs in sixteenths of a degree, anticlockwise from three o'clock.
    painter.drawArc(QRectF(-radius, -radius, 2 * radius, 2 * radius), 90 * 16,
                    -int(std::clamp(progress, 0.0, 1.0) * 360 * 16));
  }

 private:
  core::ui::LoopingAnimation* _turn;
};

VoiceLoadingWidget::VoiceLoadingWidget(std::optional<qreal> progress,
                                       std::function<void()> onCancel, QWidget* parent)
    : QWidget(parent) {
  const int extent = core::ui::iconButtonExtent();
  setFixedSize(extent, extent);
  auto* cancel = core::ui::glyphButton("x-lg", core::ui::ButtonVariant::primary, extent, this);
  connect(cancel, &QAbstractButton::clicked, this, [onCancel = std::move(onCancel)] {
    if (onCancel) onCancel();
  });
  _ring = new Ring(this);
  _ring->setGeometry(rect());
  setProgress(progress);
}

// A missing progress is stored as 0, so it looks the same as a load that has just begun.
void VoiceLoadingWidget::setProgress(std::optional<qreal> progress) {
  _ring->progress = progress.value_or(0);
  _ring->update();
}

}  // namespace lumra::conversation
