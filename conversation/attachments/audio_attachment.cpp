#include "conversation/attachments/audio_attachment.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

#include "conversation/attachments/voice_controller.h"
#include "conversation/attachments/voice_widget.h"

namespace lumra::conversation {

namespace {

// The waveform scales with the app's window; before there is one, with the screen.
qreal windowWidth(QWidget* parent) {
  if (parent) return parent->window()->width();
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry().width() : 0;
}

}  // namespace

AudioAttachment::AudioAttachment(QString path, QWidget* parent)
    : QWidget(parent),
      _controller(
          new VoiceController(std::move(path), {}, windowWidth(parent), std::nullopt, this)),
      _voice(new VoiceWidget(*_controller, this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(_voice);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// The player's views go before the controller they show.
AudioAttachment::~AudioAttachment() {
  delete _voice;
}

}  // namespace lumra::conversation
