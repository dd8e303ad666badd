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

#include "core/errors.h"

namespace lumra::core {

// A value or a failure that arrives once, later. Any thread may settle it; any number of
// coroutines may await it, each on a thread with an event loop, and each resumes on the thread
// it awaited from, from that thread's event loop, in the order it began waiting: a settlement
// never runs foreign code on the settling stack. The first settlement wins. Copies share state.
// When the last copy goes unsettled, nobody can settle it any more: it fails with StateError,
// so its waiters finish instead of staying suspended for good. Waiting holds no copy.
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

    bool settle(std::optional<Value> outcome, std::exception_ptr failure) {
      std::vector<Waiter> resuming;
      {
        std::lock_guard lock(mutex);
        if (settled()) return false;
        value = std::move(outcome);
        error = std::move(failure);
        resuming = std::exchange(waiters, {});
      }
      for (const auto& waiter : resuming) {
        if (!waiter.loop) continue;
        QMetaObject::invokeMethod(
            waiter.loop.data(), [handle = waiter.handle] { handle.resume(); },
            Qt::QueuedConnection);
      }
      return true;
    }
  };
  // Shared by the copies only, never by the waiters.
  struct Settler {
    std::shared_ptr<State> state = std::make_shared<State>();
    Settler() = default;
    Settler(const Settler&) = delete;
    Settler& operator=(const Settler&) = delete;
    ~Settler() {
      if (!state->settled())
        state->settle(std::nullopt, std::make_exception_ptr(StateError("Nobody will settle this")));
    }
  };

 public:
  // Await a named one: `auto arrival = completer.wait(); T value = co_await arrival;`.
  class Awaiter {
   public:
    Awaiter(std::shared_ptr<State> state, bool inTurn) : _state(std::move(state)), _inTurn(inTurn) {}
    bool await_ready() const {
      if (_inTurn) return false;
      std::lock_guard lock(_state->mutex);
      return _state->settled();
    }
    bool await_suspend(std::coroutine_handle<> handle) {
      auto* loop = QAbstractEventDispatcher::instance();
      if (!loop) throw std::logic_error("Completer awaited on a thread without an event loop");
      {
        std::lock_guard lock(_state->mutex);
        if (!_state->settled()) {
          _state->waiters.push_back({handle, loop});
          return true;
        }
      }
      if (!_inTurn) return false;
      QMetaObject::invokeMethod(loop, [handle] { handle.resume(); }, Qt::QueuedConnection);
      return true;
    }
    T await_resume() const {
      std::lock_guard lock(_state->mutex);
      if (_state->error) std::rethrow_exception(_state->error);
      if constexpr (!std::is_void_v<T>) return *_state->value;
    }

   private:
    std::shared_ptr<State> _state;
    bool _inTurn;
  };

  Completer() : _settler(std::make_shared<Settler>()) {}

  bool complete(Value value) requires(!std::is_void_v<T>) {
    return state().settle(std::move(value), nullptr);
  }
  bool complete() requires std::is_void_v<T> { return state().settle(std::monostate{}, nullptr); }
  bool fail(std::exception_ptr error) { return state().settle(std::nullopt, std::move(error)); }

  bool isCompleted() const {
    std::lock_guard lock(state().mutex);
    return state().settled();
  }
  Awaiter wait() const { return Awaiter(_settler->state, false); }
  // Like wait(), but resumes from the event loop even when already settled, behind the
  // resumptions queued before it: results settled in turn on another thread reach their
  // awaiters in that turn, even when a later one is settled by the time it is awaited.
  Awaiter waitInTurn() const { return Awaiter(_settler->state, true); }
  bool operator==(const Completer& other) const { return _settler == other._settler; }

 private:
  State& state() const { return *_settler->state; }

  std::shared_ptr<Settler> _settler;
};

}  // namespace lumra::core
