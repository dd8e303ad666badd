#pragma once

#include <QCoroTask>
#include <coroutine>
#include <deque>
#include <memory>

namespace lumra::core {

// One holder at a time, waiters served first come, first served. GUI thread only.
class AsyncLock {
 public:
  class [[nodiscard]] Guard {
   public:
    Guard() = default;
    explicit Guard(std::weak_ptr<struct AsyncLockState> state) : _state(std::move(state)) {}
    Guard(Guard&& other) noexcept = default;
    Guard& operator=(Guard&& other) noexcept;
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;
    ~Guard() { release(); }
    void release();

   private:
    std::weak_ptr<struct AsyncLockState> _state;
  };

  AsyncLock();
  QCoro::Task<Guard> acquire();
  bool locked() const;

  // Runs `body` (a callable returning a task) while holding the lock.
  template <typename Body>
  auto synchronized(Body body) -> decltype(body()) {
    auto guard = co_await acquire();
    co_return co_await body();
  }

 private:
  std::shared_ptr<struct AsyncLockState> _state;
};

struct AsyncLockState {
  bool held = false;
  std::deque<std::coroutine_handle<>> waiters;
};

}  // namespace lumra::core
