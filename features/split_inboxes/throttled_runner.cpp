/*
 * Folds bursts of requests into spaced updates. The end of an update and the end of the window
 * both call `startIfDue`, so whichever comes last starts the pending one.
 */
#include "features/split_inboxes/throttled_runner.h"

namespace lumra::features {

ThrottledRunner::ThrottledRunner(std::chrono::milliseconds window, Update update)
    : _update(std::move(update)) {
  _window.setSingleShot(true);
  _window.setInterval(window);
  QObject::connect(&_window, &QTimer::timeout, &_window, [this] { startIfDue(); });
}

ThrottledRunner::~ThrottledRunner() = default;

void ThrottledRunner::request() {
  _pending = true;
  startIfDue();
}

void ThrottledRunner::startIfDue() {
  if (!_pending || _running || _window.isActive()) return;
  // Cleared before the run, so a request made during the update counts for the next.
  _pending = false;
  _window.start();
  run();
}

QCoro::Task<> ThrottledRunner::run() {
  const std::weak_ptr<const bool> alive = _alive;
  _running = true;
  try {
    auto update = _update();
    co_await std::move(update);
  } catch (...) {
    // Dropped: what this update missed, the next one finds.
  }
  if (alive.expired()) co_return;
  _running = false;
  startIfDue();
}

}  // namespace lumra::features
