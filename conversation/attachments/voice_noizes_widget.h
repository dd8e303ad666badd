#pragma once

#include <QWidget>

#include "conversation/attachments/voice_controller.h"

namespace lumra::conversation {

// The waveform of a voice message: 24 rounded bars, the part already played solid and the rest
// faded while the message plays or is paused; all solid at rest.
class VoiceNoizesWidget final : public QWidget {
  Q_OBJECT
 public:
  static constexpr qreal kBarWidth = 3;
  static constexpr qreal kBarGap = 1.5;
  static constexpr qreal kMaxBarHeight = 28;

  explicit VoiceNoizesWidget(const VoiceController& controller, QWidget* parent = nullptr);

  // The colour bar `index` is drawn in now.
  QColor barColor(int index) const;
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  const VoiceController& _controller;
};

}  // namespace lumra::conversation
