#pragma once

#include <QWidget>

namespace lumra::conversation {

class VoiceController;
class VoiceWidget;

// A voice or audio file of a message with its player. The controller lives as long as the
// view: a message playing stops when its row goes. GUI thread only.
class AudioAttachment final : public QWidget {
  Q_OBJECT
 public:
  explicit AudioAttachment(QString path, QWidget* parent = nullptr);
  ~AudioAttachment() override;

  VoiceController& controller() const { return *_controller; }
  VoiceWidget* voiceWidget() const { return _voice; }

 private:
  VoiceController* _controller;
  VoiceWidget* _voice;
};

}  // namespace lumra::conversation
