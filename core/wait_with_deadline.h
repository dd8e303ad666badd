#pragma once

#include <QCoroTask>
#include <QTimer>
#include <chrono>

#include "core/completer.h"

namespace lumra::core {

// The value of `completer`, or `fallback` once `timeout` has passed (never when negative). The
// fallback completes the completer, so everyone else waiting on it gets it too. GUI thread only.
template <typename T>
QCoro::Task<T> waitWithDeadline(Completer<T> completer, std::chrono::milliseconds timeout,
                                T fallback) {
  QTimer timer;
  timer.setSingleShot(true);
  timer.setTimerType(Qt::PreciseTimer);
  QObject::connect(&timer, &QTimer::timeout,
                   [completer, fallback]() mutable { completer.complete(fallback); });
  if (timeout.count() >= 0) timer.start(timeout);
  auto arrival = completer.wait();
  co_return co_await arrival;
}

}  // namespace lumra::core
