/*
 * Debounces calls of `changed` with one single-shot timer, whose expiry runs the release callback.
 */
#include "inbox/chats/idle_memory_release.h"

namespace lumra::inbox {

IdleMemoryRelease::IdleMemoryRelease(std::function<void()> release,
                                     std::chrono::milliseconds quiet)
    : _release(std::move(release)) {
  _timer.setSingleShot(true);
  _timer.setInterval(quiet);
  QObject::connect(&_timer, &QTimer::timeout, &_timer, [this] { _release(); });
}

void IdleMemoryRelease::changed() {
  // Starting a running QTimer restarts it: with 500 ms of quiet, changes at 0 and 400 ms give one
  // release at about 900 ms.
  _timer.start();
}

}  // namespace lumra::inbox
