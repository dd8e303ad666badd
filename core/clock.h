#pragma once

#include <chrono>
#include <functional>
#include <memory>

namespace lumra::core {

// A running periodic timer; destroying it stops the ticks.
class PeriodicTimer {
 public:
  virtual ~PeriodicTimer() = default;
};

// Wall-clock time and periodic ticks, injected so that long intervals can be tested by
// moving a manual clock instead of waiting.
class Clock {
 public:
  using TimePoint = std::chrono::system_clock::time_point;

  virtual ~Clock() = default;
  virtual TimePoint now() const = 0;
  // Calls `tick` on the GUI thread every `interval` until the returned timer is destroyed.
  virtual std::unique_ptr<PeriodicTimer> startPeriodic(std::chrono::milliseconds interval,
                                                       std::function<void()> tick) = 0;
};

// The real clock: the system time and QTimer ticks.
class SystemClock final : public Clock {
 public:
  TimePoint now() const override;
  std::unique_ptr<PeriodicTimer> startPeriodic(std::chrono::milliseconds interval,
                                               std::function<void()> tick) override;
};

}  // namespace lumra::core
