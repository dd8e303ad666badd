#pragma once

#include <QtGlobal>
#include <optional>

namespace lumra::platform {

struct KeyboardEvent {
  quint16 keyCode = 0;
  bool keyDown = true;
};

// Synthetic key presses, delivered to the frontmost application.
class KeyEvents {
 public:
  virtual ~KeyEvents() = default;

  // None when the system makes no event (no event source, no permission).
  virtual std::optional<KeyboardEvent> createKeyboardEvent(quint16 keyCode, bool keyDown) = 0;
  virtual void post(const KeyboardEvent& event) = 0;
};

}  // namespace lumra::platform
