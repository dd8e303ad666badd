#pragma once

#include <QCoroTask>
#include <chrono>
#include <exception>
#include <type_traits>

#include "core/clock.h"
#include "core/completer.h"

namespace lumra::core {

// The outcome of `completer`, or `fallback` (a value, or a std::exception_ptr to fail with) once
// `clock` has moved on by `timeout`. As the QTimer form in wait_with_deadline.h, but on the
// injected clock, so that tests move through long waits with a manual one. GUI thread.
template <typename T, typename Fallback>
QCoro::Task<T> waitWithDeadline(Completer<T> completer, Clock& clock,
                                std::chrono::milliseconds timeout, Fallback fallback) {
  const auto timer = clock.startPeriodic(timeout, [completer, fallback]() mutable {
    if constexpr (std::is_same_v<Fallback, std::exception_ptr>) {
      completer.fail(fallback);
    } else {
      completer.complete(fallback);
    }
  });
  auto arrival = completer.wait();
  co_return co_await arrival;
}

// Completes once `clock` has moved on by `duration`. GUI thread.
QCoro::Task<> sleepFor(Clock& clock, std::chrono::milliseconds duration);

}  // namespace lumra::core
