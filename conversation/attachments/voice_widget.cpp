/*
 * Lays out the play button beside a column of waveform and time, and keeps the last two in step
 * with the controller. Each `changed` signal leads to refresh, which reads the controller afresh
 * and keeps nothing between calls. The controller is held by reference and must outlive the card.
 */
#include "conversation/attachments/voice_widget.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "conversation/attachments/play_button.h"
#include "conversation/attachments/voice_noizes_widget.h"
#include "conversation/attachments/voice_time_widget.h"
#include "core/ui/theme.h"

namespace lumra::conversation {

namespace {
constexpr int kInset = 12;
}

VoiceWidget::VoiceWidget(VoiceController& controller, QWidget* parent)
    : core::ui::Card(parent),
      _controller(controller),
      _play(new PlayButton(controller, this)),
      _noizes(new VoiceNoizesWidget(controller, this)),
      _time(new VoiceTimeWidget(controller.duration(), this)) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  body()->setContentsMargins(kInset, kInset, kInset, kInset);
  auto* row = new QHBoxLayout;
  row->setSpacing(core::ui::appTheme().spacingPx(3));
  row->addWidget(_play, 0, Qt::AlignVCenter);
  auto* column = new QVBoxLayout;
  column->setSpacing(core::ui::appTheme().spacingPx(1));
  column->addWidget(_noizes);
  column->addWidget(_time);
  row->addLayout(column);
  body()->addLayout(row);
  connect(&controller, &VoiceController::changed, this, &VoiceWidget::refresh);
  // The signal tells only of later changes, so a controller already playing needs this first call
  // to show its position.
  refresh();
}

void VoiceWidget::refresh() {
  const auto status = _controller.status();
  const bool active = status == VoicePlayStatus::playing || status == VoicePlayStatus::paused;
  _time->setDuration(active ? _controller.position() : _controller.duration());
  // The waveform has no connection of its own to the controller; this repaint is what moves its
  // played part.
  _noizes->update();
}

}  // namespace lumra::conversation
