#pragma once

#include <QAbstractEventDispatcher>
#include <QMetaObject>
#include <QPointer>
#include <coroutine>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace lumra::core {

// A value or a failure that arrives once, later. Any thread may settle it; any number of
// coroutines may await it, each on a thread with an event loop, and each resumes on the thread
// it awaited from, from that thread's event loop, in the order it began waiting: a settlement
// never runs foreign code on the settling stack. The first settlement wins. Copies share state.
// A waiter whose thread ended before the settlement is never resumed.
template <typename T = void>
class Completer {
 public:
  using Value = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

 private:
  struct Waiter {
    std::coroutine_handle<> handle;
    QPointer<QAbstractEventDispatcher> loop;  // of the awaiting thread
  };
  struct State {
    std::mutex mutex;
    std::optional<Value> value;
    std::exception_ptr error;
    std::vector<Waiter> waiters;
    bool settled() const { return value.has_value() || error; }
  };

 public:
  // Await a named one: `auto arrival = completer.wait(); T value = co_await arrival;`.
  class Awaiter {
   public:
    explicit Awaiter(std::shared_ptr<State> state) : _state(std::move(state)) {}
    bool await_ready() const {
      std::lock_guard lock(_state->mutex);
      return _state->settled();
    }
    bool await_suspend(std::coroutine_handle<> handle) {
      auto* loop = QAbstractEventDispatcher::instance();
      if (!loop) throw std::logic_error("Completer awaited on a thread without an event loop");
      std::lock_guard lock(_state->mutex);
      if (_state->settled()) return false;
      _state->waiters.push_back({handle, loop});
      return true;
    }
    T await_resume() const {
      std::lock_guard lock(_state->mutex);
      if (_state->error) std::rethrow_exception(_state->error);
      if constexpr (!std::is_void_v<T>) return *_state->value;
    }

   private:
    std::shared_ptr<State> _state;
  };

  Completer() : _state(std::make_shared<State>()) {}

  bool complete(Value value) requires(!std::is_void_v<T>) {
    return settle(std::move(value), nullptr);
  }
  bool complete() requires std::is_void_v<T> { return settle(std::monostate{}, nullptr); }
  bool fail(std::exception_ptr error) { return settle(std::nullopt, std::move(error)); }

  bool isCompleted() const {
    std::lock_guard lock(_state->mutex);
    return _state->settled();
  }
  Awaiter wait() const { return Awaiter(_state); }
  bool operator==(const Completer& other) const { return _state == other._state; }

 private:
  bool settle(std::optional<Value> value, std::exception_ptr error) {
    std::vector<Waiter> waiters;
    {
      std::lock_guard lock(_state->mutex);
      if (_state->settled()) return false;
      _state->value = std::move(value);
      _state->error = std::move(error);
      waiters = std::exchange(_state->waiters, {});
    }
    for (const auto& waiter : waiters) {
      if (!waiter.loop) continue;
      QMetaObject::invokeMethod(
          waiter.loop.data(), [handle = waiter.handle] { handle.resume(); }, Qt::QueuedConnection);
    }
    return true;
  }

  std::shared_ptr<State> _state;
};

}  // namespace lumra::core
