#pragma once

#include <QWidget>
#include <functional>
#include <optional>

#include "core/ui/looping_animation.h"

namespace lumra::conversation {

// A voice file still loading: a close button that cancels, under a circular indicator of the
// loading progress that turns once every 2 s and lets the pointer through to the button.
class VoiceLoadingWidget final : public QWidget {
  Q_OBJECT
 public:
  VoiceLoadingWidget(std::optional<qreal> progress, std::function<void()> onCancel,
                     QWidget* parent = nullptr);

  void setProgress(std::optional<qreal> progress);

 private:
  class Ring;
  Ring* _ring;
};

}  // namespace lumra::conversation
