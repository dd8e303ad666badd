/*
 * Sleeps by letting the wait on a fresh completer run into its time-out.
 */
#include "core/clock_waits.h"

namespace lumra::core {

QCoro::Task<> sleepFor(Clock& clock, std::chrono::milliseconds duration) {
  auto elapsed = waitWithDeadline(Completer<bool>(), clock, duration, true);
  co_await std::move(elapsed);
}

}  // namespace lumra::core
