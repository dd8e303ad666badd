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
// With `trailing`, the latest dropped action runs once when the window ends (opening the next
// one), so the last of a burst is never lost.
class Throttler {
 public:
  enum class Edge { leading, trailing };

  explicit Throttler(std::chrono::milliseconds window, Edge edge = Edge::leading);
  // Whether the action ran.
  bool call(std::function<void()> action);
  void cancel();
  bool windowOpen() const { return _window.isActive(); }

 private:
  void runNow(std::function<void()> action);

  QTimer _window;
  Edge _edge;
  std::function<void()> _dropped;
};

}  // namespace lumra::core
