/*
 * Swaps an icon button and a loading widget in one square, following the voice controller's
 * status. Clicks only call the controller; its changed signal then leads to refresh, which reads
 * the status anew and picks the page and glyph. The controller is held by reference and must
 * outlive the widget.
 */
#include "conversation/attachments/play_button.h"

#include <QStackedLayout>

#include "conversation/attachments/voice_loading_widget.h"
#include "core/assets/bootstrap_icons.h"
#include "core/ui/button.h"

namespace lumra::conversation {

PlayButton::PlayButton(VoiceController& controller, QWidget* parent)
    : QWidget(parent), _controller(controller) {
  const int extent = core::ui::iconButtonExtent();
  _button = core::ui::glyphButton("play-fill", core::ui::ButtonVariant::primary, extent, this);
  _loading = new VoiceLoadingWidget(
      controller.progress(), [&controller] { controller.cancelDownload(); }, this);
  auto* stack = new QStackedLayout(this);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->addWidget(_button);
  stack->addWidget(_loading);
  setFixedSize(extent, extent);
  connect(_button, &QAbstractButton::clicked, this, [this] {
    // The button's page is hidden during a download, so play() here starts, resumes, replays or
    // retries, depending on the controller's status.
    if (_controller.status() == VoicePlayStatus::playing)
      _controller.pausePlaying();
    else
      _controller.play();
  });
  connect(&controller, &VoiceController::changed, this, &PlayButton::refresh);
  // No signal announces the status the controller already has, so the first state is read by hand.
  refresh();
}

QString PlayButton::glyphName() const {
  // A download leaves the last icon's name in the field, hence the check of the status.
  return _controller.status() == VoicePlayStatus::downloading ? QString() : _glyph;
}

void PlayButton::refresh() {
  const auto status = _controller.status();
  auto* stack = static_cast<QStackedLayout*>(layout());
  if (status == VoicePlayStatus::downloading) {
    _loading->setProgress(_controller.progress());
    stack->setCurrentWidget(_loading);
    return;
  }
  _glyph = status == VoicePlayStatus::downloadError ? QStringLiteral("arrow-clockwise")
           : status == VoicePlayStatus::playing     ? QStringLiteral("pause-fill")
                                                    : QStringLiteral("play-fill");
  _button->setText(core::BootstrapIcons::app().glyph(_glyph));
  stack->setCurrentWidget(_button);
}

}  // namespace lumra::conversation
