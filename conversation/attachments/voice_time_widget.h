#pragma once

#include <QLabel>
#include <chrono>

namespace lumra::conversation {

// A voice message's time as "mm:ss"; minutes run past 59 ("62:05").
class VoiceTimeWidget final : public QLabel {
  Q_OBJECT
 public:
  explicit VoiceTimeWidget(std::chrono::milliseconds duration, QWidget* parent = nullptr);

  void setDuration(std::chrono::milliseconds duration);
  static QString timeText(std::chrono::milliseconds duration);
};

}  // namespace lumra::conversation
