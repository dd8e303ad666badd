#pragma once

#include <QCoroTask>
#include <utility>

#include "core/completer.h"
#include "core/observable.h"

namespace lumra::core {

// Completes once `notifier` holds `value`: at once when it already does, else from the event
// loop after the change. Fails with StateError when the notifier drops its listeners (destroyed
// or disposed) first, so the waiter does not stay suspended for good. No time-out.
template <typename T>
QCoro::Task<> waitForValue(ValueNotifier<T>& notifier, T value) {
  if (notifier.value() == value) co_return;
  Subscription subscription;
  // Only the listener holds the completer, so dropping the listener breaks the wait.
  auto reached = [&] {
    Completer<> completer;
    subscription = notifier.listen([completer, value = std::move(value)](const T& now) mutable {
      if (now == value) completer.complete();
    });
    return completer.wait();
  }();
  co_await reached;
}

}  // namespace lumra::core
