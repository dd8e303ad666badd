#pragma once

#include <QTimer>
#include <chrono>
#include <functional>

namespace lumra::core {

// Runs the latest action once `window` has passed without a new call.
class Debouncer {
 public:
  explicit Debouncer(std::chrono::milliseconds window);
  void call(std::function<void()> action);
  void cancel();
  bool pending() const { return _timer.isActive(); }

 private:
  QTimer _timer;
  std::function<void()> _action;
};

// Leading-edge throttle: the first call of a window runs at once, the others in it are dropped.
class Throttler {
 public:
  explicit Throttler(std::chrono::milliseconds window);
  // Whether the action ran.
  bool call(const std::function<void()>& action);
  void cancel() { _window.stop(); }
  bool windowOpen() const { return _window.isActive(); }

 private:
  QTimer _window;
};

}  // namespace lumra::core
