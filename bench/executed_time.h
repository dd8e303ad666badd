#pragma once

#include <linux/perf_event.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>

namespace lumra::bench {

// The calling thread's executed time, as a sampling profiler counts it: one tick for every
// millisecond the thread ran. On a virtual machine the thread's CPU clock (threadMs) also runs
// while its core is stalled, 10-40 ms now and then, and at times jumps ahead with no wall time
// passing; a stall costs one tick. Each tick is a signal, so finer ticks would slow the code they
// time. One at a time per process.
class ExecutedTime {
 public:
  static constexpr double kTickMs = 1;

  ExecutedTime() {
    struct sigaction onTick {};
    onTick.sa_handler = [](int) { s_ticks.fetch_add(1, std::memory_order_relaxed); };
    onTick.sa_flags = SA_RESTART;
    sigaction(SIGTRAP, &onTick, &_previous);
    // Kernel time is held time too, where the machine lets it be sampled.
    for (const bool userOnly : {false, true}) {
      perf_event_attr attr{};
      attr.size = sizeof attr;
      attr.type = PERF_TYPE_SOFTWARE;
      attr.config = PERF_COUNT_SW_CPU_CLOCK;
      attr.sample_period = static_cast<__u64>(kTickMs * 1e6);
      attr.sigtrap = 1;
      attr.remove_on_exec = 1;
      attr.exclude_kernel = userOnly;
      attr.exclude_hv = 1;
      _fd = static_cast<int>(syscall(SYS_perf_event_open, &attr, 0, -1, -1, PERF_FLAG_FD_CLOEXEC));
      if (_fd >= 0) break;
    }
  }
  ~ExecutedTime() {
    if (_fd >= 0) close(_fd);
    sigaction(SIGTRAP, &_previous, nullptr);
  }
  ExecutedTime(const ExecutedTime&) = delete;
  ExecutedTime& operator=(const ExecutedTime&) = delete;

  // False where the kernel refuses the sampling timer.
  bool available() const { return _fd >= 0; }
  double ms() const {
    return static_cast<double>(s_ticks.load(std::memory_order_relaxed)) * kTickMs;
  }

 private:
  static inline std::atomic<long> s_ticks{0};
  struct sigaction _previous {};
  int _fd = -1;
};

}  // namespace lumra::bench
