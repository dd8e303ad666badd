#pragma once

#include "core/observable.h"

namespace lumra::inbox {

// Focus mode: the header and the chat list collapse and the open chat takes the window.
class FocusModeWm {
 public:
  core::ValueNotifier<bool>& focusMode() { return _focusMode; }
  void toggleFocusMode() { _focusMode.set(!_focusMode.value()); }

 private:
  core::ValueNotifier<bool> _focusMode{false};
};

}  // namespace lumra::inbox
