#pragma once

#include "core/observable.h"

namespace lumra::conversation {

// Whether a chat view shows its dialog's scheduled messages. The chat page owns one and hands
// it to the messenger's chat view; a view opened without a page makes its own, hidden.
// GUI thread only.
class SendLaterMessagesVisibilityState {
 public:
  explicit SendLaterMessagesVisibilityState(bool shown = false) : _shown(shown) {}

  core::ValueNotifier<bool>& shown() { return _shown; }
  bool value() const { return _shown.value(); }
  void set(bool shown) { _shown.set(shown); }
  void toggle() { _shown.set(!_shown.value()); }
  void dispose() { _shown.dispose(); }

 private:
  core::ValueNotifier<bool> _shown;
};

}  // namespace lumra::conversation
