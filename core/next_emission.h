#pragma once

#include <QCoroTask>
#include <QObject>
#include <chrono>

#include "core/completer.h"
#include "core/wait_with_deadline.h"

namespace lumra::core {

// True at the next emission of `signal` by `sender`; false once `timeout` (none when negative)
// passed or `sender` was destroyed. GUI thread only. Unlike QCoro's signal awaiter, emissions
// that come before the waiter has resumed wake it once and reach nothing after the wait ended:
// its queued slot would run for each emission, the later ones on a freed awaiter.
template <typename Sender, typename Signal>
QCoro::Task<bool> nextEmission(Sender* sender, Signal signal,
                               std::chrono::milliseconds timeout = std::chrono::milliseconds(-1)) {
  Completer<bool> emitted;
  QObject connections;  // every connection below ends with this wait
  QObject::connect(sender, signal, &connections, [emitted]() mutable { emitted.complete(true); });
  QObject::connect(sender, &QObject::destroyed, &connections,
                   [emitted]() mutable { emitted.complete(false); });
  auto arrival = waitWithDeadline(emitted, timeout, false);
  co_return co_await arrival;
}

}  // namespace lumra::core
