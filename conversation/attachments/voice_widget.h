#pragma once

#include "conversation/attachments/voice_controller.h"
#include "core/ui/card.h"

namespace lumra::conversation {

class PlayButton;
class VoiceNoizesWidget;
class VoiceTimeWidget;

// A voice message's player: the play button, the waveform and the time, which is the position
// while the message plays or is paused and its total otherwise.
class VoiceWidget final : public core::ui::Card {
  Q_OBJECT
 public:
  explicit VoiceWidget(VoiceController& controller, QWidget* parent = nullptr);

  PlayButton* playButton() const { return _play; }
  VoiceNoizesWidget* noizes() const { return _noizes; }
  VoiceTimeWidget* time() const { return _time; }

 private:
  void refresh();

  VoiceController& _controller;
  PlayButton* _play;
  VoiceNoizesWidget* _noizes;
  VoiceTimeWidget* _time;
};

}  // namespace lumra::conversation
