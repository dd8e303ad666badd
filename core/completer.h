#pragma once

#include <coroutine>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "core/gui_thread.h"

namespace lumra::core {

// A value that arrives once and that any number of coroutines on the GUI thread can await.
// The first `complete` wins. Waiters resume from the event loop, in the order they began
// waiting, so a completion never runs foreign code on the completing stack. Copies share state.
template <typename T>
class Completer {
  struct State {
    std::optional<T> value;
    std::vector<std::coroutine_handle<>> waiters;
  };

 public:
  // Await a named one: `auto arrival = completer.wait(); T value = co_await arrival;`.
  class Awaiter {
   public:
    explicit Awaiter(std::shared_ptr<State> state) : _state(std::move(state)) {}
    bool await_ready() const noexcept { return _state->value.has_value(); }
    void await_suspend(std::coroutine_handle<> waiter) { _state->waiters.push_back(waiter); }
    T await_resume() const { return *_state->value; }

   private:
    std::shared_ptr<State> _state;
  };

  Completer() : _state(std::make_shared<State>()) {}

  bool complete(T value) {
    if (_state->value) return false;
    _state->value.emplace(std::move(value));
    for (auto waiter : std::exchange(_state->waiters, {})) {
      postToGuiThread([waiter] { waiter.resume(); });
    }
    return true;
  }

  bool isCompleted() const { return _state->value.has_value(); }
  Awaiter wait() const { return Awaiter(_state); }
  bool operator==(const Completer& other) const { return _state == other._state; }

 private:
  std::shared_ptr<State> _state;
};

}  // namespace lumra::core
