/*
 * Simulates time for periodic timers, which live in a map shared by the clock and, weakly, by the
 * handles it gives out. Destroying a handle erases its timer; `advance` steps from one due time to
 * the next and runs the ticks on the caller's thread.
 */
#include "testing/manual_clock/manual_clock.h"

#include <algorithm>
#include <optional>

namespace lumra::testing {

class ManualClock::Handle final : public core::PeriodicTimer {
 public:
  Handle(const std::shared_ptr<std::map<int, Timer>>& timers, int id) : _timers(timers), _id(id) {}
  ~Handle() override {
    // Once the clock is gone there is nothing left to erase.
    if (auto timers = _timers.lock()) timers->erase(_id);
  }

 private:
  std::weak_ptr<std::map<int, Timer>> _timers;
  int _id;
};

std::unique_ptr<core::PeriodicTimer> ManualClock::startPeriodic(std::chrono::milliseconds interval,
                                                                std::function<void()> tick) {
  const int id = _nextId++;
  _timers->emplace(id, Timer{interval, _now + interval, std::move(tick)});
  return std::make_unique<Handle>(_timers, id);
}

bool ManualClock::hasTimerDueIn(std::chrono::milliseconds in) const {
  return std::any_of(_timers->begin(), _timers->end(),
                     [&](const auto& entry) { return entry.second.due == _now + in; });
}

void ManualClock::advance(std::chrono::microseconds by) {
  const TimePoint end = _now + by;
  for (;;) {
    std::optional<int> next;
    for (const auto& [id, timer] : *_timers) {
      // On equal due times the lower id wins, so the timer started first ticks first.
      if (timer.due <= end && (!next || timer.due < _timers->at(*next).due)) next = id;
    }
    if (!next) break;
    Timer& timer = _timers->at(*next);
    _now = timer.due;
    // Rescheduled before the tick, after which `timer` may no longer exist. A 10 s timer advanced
    // by 25 s ticks at 10 and 20 and is then due at 30.
    timer.due += timer.interval;
    auto tick = timer.tick;  // the tick may stop its own timer
    tick();
  }
  _now = end;
}

}  // namespace lumra::testing
