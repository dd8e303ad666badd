#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>

#include "core/clock.h"

namespace lumra::testing {

// A clock that moves only when told; `advance` fires every periodic tick that falls due,
// in time order, synchronously. Its timers may outlive it, as the system clock's do: a wait a
// test's subject left behind may end only after the test's clock went.
class ManualClock final : public core::Clock {
 public:
  explicit ManualClock(TimePoint start) : _now(start) {}

  TimePoint now() const override { return _now; }
  std::unique_ptr<core::PeriodicTimer> startPeriodic(std::chrono::milliseconds interval,
                                                     std::function<void()> tick) override;
  void advance(std::chrono::microseconds by);
  int activeTimers() const { return static_cast<int>(_timers->size()); }
  // Whether a timer waits to tick `in` from now.
  bool hasTimerDueIn(std::chrono::milliseconds in) const;

 private:
  struct Timer {
    std::chrono::milliseconds interval;
    TimePoint due;
    std::function<void()> tick;
  };
  class Handle;

  TimePoint _now;
  int _nextId = 0;
  std::shared_ptr<std::map<int, Timer>> _timers = std::make_shared<std::map<int, Timer>>();
};

}  // namespace lumra::testing
