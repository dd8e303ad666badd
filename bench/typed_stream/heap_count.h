#pragma once

#include <cstddef>
#include <cstdint>

// The heap taken while counting is on, by every thread. Ordinary builds count through a replaced
// global operator new (C allocations are not seen); sanitized builds through the sanitizer's
// allocation hooks, as its allocator must keep its own operator new.
namespace lumra::testing::heap {

struct Counts {
  std::int64_t blocks = 0;
  // All the bytes asked for, whether freed since or not.
  std::int64_t allocated = 0;
  // Bytes held at the end, and at most, counting from the start.
  std::int64_t held = 0;
  std::int64_t peak = 0;
};

void startCounting();
Counts stopCounting();

}  // namespace lumra::testing::heap
