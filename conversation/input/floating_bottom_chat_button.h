#pragma once

#include <functional>

#include "core/ui/button.h"

namespace lumra::conversation {

// A labelled button floating at the bottom of the message list ("Mark done", "Generate
// suggested responses"). An invisible one is hidden, so a layout leaves no gap for it.
class FloatingBottomChatButton final : public core::ui::Button {
  Q_OBJECT
 public:
  FloatingBottomChatButton(const QString& label, std::function<void()> onPressed, bool visible,
                           QWidget* parent = nullptr);
};

}  // namespace lumra::conversation
