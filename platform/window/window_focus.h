#pragma once

namespace lumra::platform {

// Brings the app's own window to the front and gives it the keyboard focus, as after a
// script left another app in front.
class WindowFocus {
 public:
  virtual ~WindowFocus() = default;
  virtual void bringToFront() = 0;
};

}  // namespace lumra::platform
