#pragma once

#include <QCoroTask>
#include <coroutine>
#include <memory>
#include <utility>

#include "core/observable.h"

namespace lumra::core {

namespace detail {
// Subscribes first, then compares, so a change between the two cannot be missed.
template <typename T>
class ValueAwaiter {
 public:
  ValueAwaiter(ValueNotifier<T>& notifier, T expected)
      : _notifier(notifier), _expected(std::move(expected)) {}

  bool await_ready() const noexcept { return false; }
  bool await_suspend(std::coroutine_handle<> waiter) {
    auto subscription = _subscription;
    *subscription = _notifier.listen([subscription, waiter, expected = _expected](const T& value) {
      if (!(value == expected)) return;
      subscription->cancel();
      waiter.resume();
    });
    if (_notifier.value() == _expected) {
      subscription->cancel();
      return false;
    }
    return true;
  }
  void await_resume() const noexcept {}

 private:
  ValueNotifier<T>& _notifier;
  T _expected;
  // Shared with the listener; QCoro may copy the awaiter before suspending.
  std::shared_ptr<Subscription> _subscription = std::make_shared<Subscription>();
};
}  // namespace detail

// Completes once `notifier` holds `value` (at once when it already does). Never fails and has
// no time-out.
template <typename T>
QCoro::Task<> waitForValue(ValueNotifier<T>& notifier, T value) {
  detail::ValueAwaiter<T> awaiter{notifier, std::move(value)};
  co_await awaiter;
}

}  // namespace lumra::core
