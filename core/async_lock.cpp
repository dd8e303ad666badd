#include "core/async_lock.h"

#include "core/gui_thread.h"

namespace lumra::core {

namespace {
struct WaitTurn {
  AsyncLockState* state;
  bool await_ready() const noexcept { return !state->held; }
  void await_suspend(std::coroutine_handle<> waiter) { state->waiters.push_back(waiter); }
  void await_resume() noexcept { state->held = true; }
};
}  // namespace

AsyncLock::AsyncLock() : _state(std::make_shared<AsyncLockState>()) {}

bool AsyncLock::locked() const { return _state->held; }

QCoro::Task<AsyncLock::Guard> AsyncLock::acquire() {
  auto state = _state;
  // A named awaiter: g++ 12 may destroy a temporary one before it resumes.
  WaitTurn turn{state.get()};
  co_await turn;
  co_return Guard(state);
}

AsyncLock::Guard& AsyncLock::Guard::operator=(Guard&& other) noexcept {
  if (this != &other) {
    release();
    _state = std::move(other._state);
  }
  return *this;
}

void AsyncLock::Guard::release() {
  auto state = _state.lock();
  _state.reset();
  if (!state) return;
  state->held = false;
  if (state->waiters.empty()) return;
  // The next waiter takes the lock now, so nobody can slip in before it resumes; it resumes
  // from the event loop to keep the releasing stack shallow.
  auto next = state->waiters.front();
  state->waiters.pop_front();
  state->held = true;
  postToGuiThread([next] { next.resume(); });
}

}  // namespace lumra::core
