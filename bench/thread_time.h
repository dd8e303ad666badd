#pragma once

#include <ctime>

namespace lumra::bench {

// The calling thread's own time in milliseconds: the machine may be shared, and waiting for a
// core is not the code's doing.
inline double threadMs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

}  // namespace lumra::bench
