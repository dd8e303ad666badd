#pragma once

#include <QWidget>

#include "conversation/attachments/voice_controller.h"

namespace lumra::core::ui {
class Button;
}

namespace lumra::conversation {

class VoiceLoadingWidget;

// The voice player's button, by the controller's status: cancel while loading, retry after a
// failed load, pause while playing, play otherwise.
class PlayButton final : public QWidget {
  Q_OBJECT
 public:
  explicit PlayButton(VoiceController& controller, QWidget* parent = nullptr);

  // The glyph's name the icon button shows; empty while loading.
  QString glyphName() const;
  core::ui::Button* button() const { return _button; }

 private:
  void refresh();

  VoiceController& _controller;
  core::ui::Button* _button;
  VoiceLoadingWidget* _loading;
  QString _glyph;
};

}  // namespace lumra::conversation
