#pragma once

#include <QTimer>
#include <chrono>
#include <functional>

#include "core/utils/allocator_arenas.h"

namespace lumra::inbox {

// Hands the allocator's free pages back to the system once the chats page has been quiet for a
// while. Loading and merging thousands of chats, or building and dropping a chat page, frees
// megabytes inside the heaps, which the C library keeps mapped until it is asked: the local run
// idled 3 MB higher. GUI thread.
class IdleMemoryRelease {
 public:
  static constexpr std::chrono::milliseconds kQuiet{500};

  explicit IdleMemoryRelease(std::function<void()> release = core::releaseFreeAllocatorMemory,
                             std::chrono::milliseconds quiet = kQuiet);

  // Something was built or dropped: the release waits for a new quiet period.
  void changed();

 private:
  std::function<void()> _release;
  QTimer _timer;
};

}  // namespace lumra::inbox
