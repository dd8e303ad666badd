#pragma once

#include <QCoroTask>
#include <QTimer>
#include <chrono>
#include <exception>
#include <type_traits>

#include "core/completer.h"

namespace lumra::core {

// The outcome of `completer`, or `fallback` once `timeout` has passed (never when negative):
// a value to complete with, or a std::exception_ptr to fail with. The fallback settles the
// completer, so everyone else waiting on it gets it too. Any thread with an event loop.
template <typename T, typename Fallback>
QCoro::Task<T> waitWithDeadline(Completer<T> completer, std::chrono::milliseconds timeout,
                                Fallback fallback) {
  QTimer timer;
  timer.setSingleShot(true);
  timer.setTimerType(Qt::PreciseTimer);
  QObject::connect(&timer, &QTimer::timeout, &timer, [completer, fallback]() mutable {
    if constexpr (std::is_same_v<Fallback, std::exception_ptr>) {
      completer.fail(fallback);
    } else {
      completer.complete(fallback);
    }
  });
  if (timeout.count() >= 0) timer.start(timeout);
  auto arrival = completer.wait();
  co_return co_await arrival;
}

}  // namespace lumra::core
