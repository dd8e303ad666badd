#pragma once

#include <QCoroTask>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>

namespace lumra::features {

// Runs an asynchronous update at the first request, then at most once per window: requests
// that arrive inside the window, or while an update runs, are folded into one update that
// starts when both have ended. Never two updates at once; their failures are dropped (the
// next request runs anyway). GUI thread only.
class ThrottledRunner {
 public:
  using Update = std::function<QCoro::Task<>()>;

  ThrottledRunner(std::chrono::milliseconds window, Update update);
  ~ThrottledRunner();
  ThrottledRunner(const ThrottledRunner&) = delete;
  ThrottledRunner& operator=(const ThrottledRunner&) = delete;

  void request();

 private:
  void startIfDue();
  QCoro::Task<> run();

  Update _update;
  QTimer _window;
  bool _running = false;
  bool _pending = false;
  std::shared_ptr<const bool> _alive = std::make_shared<const bool>(true);
};

}  // namespace lumra::features
