#include "core/rate_limit.h"

namespace lumra::core {

Debouncer::Debouncer(std::chrono::milliseconds window) {
  // A coarse timer may fire 5 % early: the quiet time would be shorter than promised.
  _timer.setTimerType(Qt::PreciseTimer);
  _timer.setSingleShot(true);
  _timer.setInterval(window);
  QObject::connect(&_timer, &QTimer::timeout, [this] {
    auto action = std::move(_action);
    _action = nullptr;
    if (action) action();
  });
}

void Debouncer::call(std::function<void()> action) {
  _action = std::move(action);
  _timer.start();
}

void Debouncer::cancel() {
  _timer.stop();
  _action = nullptr;
}

Throttler::Throttler(std::chrono::milliseconds window) {
  _window.setTimerType(Qt::PreciseTimer);
  _window.setSingleShot(true);
  _window.setInterval(window);
}

bool Throttler::call(const std::function<void()>& action) {
  if (_window.isActive()) return false;
  _window.start();
  action();
  return true;
}

}  // namespace lumra::core
