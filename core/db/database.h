#pragma once

#include <QCoroTask>
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

#include "core/db/connection.h"

namespace lumra::core::db {

namespace detail {

// Where a job's outcome meets the coroutine awaiting it; touched only on the GUI thread.
struct JobState {
  bool done = false;
  std::exception_ptr error;
  std::coroutine_handle<> waiter;
};

class JobAwaiter {
 public:
  explicit JobAwaiter(std::shared_ptr<JobState> state) : _state(std::move(state)) {}
  bool await_ready() const noexcept { return _state->done; }
  void await_suspend(std::coroutine_handle<> waiter) noexcept { _state->waiter = waiter; }
  void await_resume() const {
    if (_state->error) std::rethrow_exception(_state->error);
  }

 private:
  std::shared_ptr<JobState> _state;
};

// Work for the database thread. It reports its outcome to the GUI thread exactly once, also
// when it is dropped unrun because the database closed first.
class Job {
 public:
  explicit Job(std::shared_ptr<JobState> state) : _state(std::move(state)) {}
  Job(const Job&) = delete;
  Job& operator=(const Job&) = delete;
  virtual ~Job();
  void run(Connection& connection);

 protected:
  virtual void work(Connection& connection) = 0;

 private:
  void finish(std::exception_ptr error);

  std::shared_ptr<JobState> _state;
};

template <typename Work>
class WorkJob final : public Job {
 public:
  WorkJob(Work work, std::shared_ptr<JobState> state)
      : Job(std::move(state)), _work(std::move(work)) {}

 protected:
  void work(Connection& connection) override { _work(connection); }

 private:
  Work _work;
};

}  // namespace detail

// A connection owned by its own thread, used from the GUI thread: `run` hands work to that
// thread and resumes the awaiting coroutine on the GUI thread with the result or the failure.
// Jobs run one at a time in the order they were handed over.
class Database {
 public:
  using Connect = std::function<Connection()>;

  // Starts the thread and opens the connection there with `connect`.
  static QCoro::Task<std::unique_ptr<Database>> open(Connect connect);
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;
  // Waits for the running job; jobs still queued fail with StateError.
  ~Database();

  // Runs `work(connection)` on the database thread. Call from the GUI thread.
  template <typename Work>
  auto run(Work work) -> QCoro::Task<std::invoke_result_t<Work&, Connection&>>;

 private:
  class Thread;

  Database();
  detail::JobAwaiter post(std::unique_ptr<detail::Job> job,
                          std::shared_ptr<detail::JobState> state);

  std::unique_ptr<Thread> _thread;
};

template <typename Work>
auto Database::run(Work work) -> QCoro::Task<std::invoke_result_t<Work&, Connection&>> {
  using Result = std::invoke_result_t<Work&, Connection&>;
  auto state = std::make_shared<detail::JobState>();
  if constexpr (std::is_void_v<Result>) {
    detail::JobAwaiter done =
        post(std::make_unique<detail::WorkJob<Work>>(std::move(work), state), state);
    co_await done;
  } else {
    auto result = std::make_shared<std::optional<Result>>();
    auto store = [work = std::move(work), result](Connection& connection) mutable {
      result->emplace(work(connection));
    };
    detail::JobAwaiter done =
        post(std::make_unique<detail::WorkJob<decltype(store)>>(std::move(store), state), state);
    co_await done;
    co_return std::move(**result);
  }
}

}  // namespace lumra::core::db
