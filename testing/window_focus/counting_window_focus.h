#pragma once

#include "platform/window/window_focus.h"

namespace lumra::testing {

// Counts how often the app asked to come to the front.
class CountingWindowFocus final : public platform::WindowFocus {
 public:
  void bringToFront() override { ++_count; }
  int count() const { return _count; }

 private:
  int _count = 0;
};

}  // namespace lumra::testing
