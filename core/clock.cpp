/*
 * Ties the clock interface to the system time and Qt.
 */
#include "core/clock.h"

#include <QTimer>

namespace lumra::core {

namespace {
class QtPeriodicTimer final : public PeriodicTimer {
 public:
  QtPeriodicTimer(std::chrono::milliseconds interval, std::function<void()> tick) {
    _timer.setInterval(interval);
    // The timer is also the context object, so the tick runs on the timer's thread.
    QObject::connect(&_timer, &QTimer::timeout, &_timer, std::move(tick));
    // The first tick comes one full interval later, not at once.
    _timer.start();
  }

 private:
  QTimer _timer;
};
}  // namespace

Clock::TimePoint SystemClock::now() const {
  return std::chrono::system_clock::now();
}

std::unique_ptr<PeriodicTimer> SystemClock::startPeriodic(std::chrono::milliseconds interval,
                                                          std::function<void()> tick) {
  return std::make_unique<QtPeriodicTimer>(interval, std::move(tick));
}

}  // namespace lumra::core
