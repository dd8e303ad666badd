/*
 * Limits how often actions run, with single-shot timers: Debouncer runs the latest action after a
 * quiet window, Throttler runs one at once and holds back others until its window ends.
 */
#include "core/rate_limit.h"

#include <utility>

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
  // Restarts a running timer: with a 300 ms window, calls at 0 and 200 ms run only the second
  // action, at about 500 ms.
  _timer.start();
}

void Debouncer::cancel() {
  _timer.stop();
  _action = nullptr;
}

Throttler::Throttler(std::chrono::milliseconds window, Edge edge) : _edge(edge) {
  _window.setTimerType(Qt::PreciseTimer);
  _window.setSingleShot(true);
  _window.setInterval(window);
  QObject::connect(&_window, &QTimer::timeout, [this] {
    if (auto dropped = std::exchange(_dropped, nullptr)) runNow(std::move(dropped));
  });
}

bool Throttler::call(std::function<void()> action) {
  if (_window.isActive()) {
    if (_edge == Edge::trailing) _dropped = std::move(action);
    return false;
  }
  runNow(std::move(action));
  return true;
}

void Throttler::cancel() {
  _window.stop();
  _dropped = nullptr;
}

void Throttler::runNow(std::function<void()> action) {
  // Started before the action, so a call made from inside it is held back instead of recursing.
  _window.start();
  action();
}

}  // namespace lumra::core
