#pragma once

#include <QCoroTask>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

#include "core/completer.h"
#include "core/db/connection.h"

namespace lumra::core::db {

namespace detail {

// Work for the database thread. It settles `done` exactly once, also when it is dropped unrun
// because the database closed first.
class Job {
 public:
  explicit Job(Completer<> done) : _done(std::move(done)) {}
  Job(const Job&) = delete;
  Job& operator=(const Job&) = delete;
  virtual ~Job();
  void run(Connection& connection);

 protected:
  virtual void work(Connection& connection) = 0;

 private:
  Completer<> _done;
};

template <typename Work>
class WorkJob final : public Job {
 public:
  WorkJob(Work work, Completer<> done) : Job(std::move(done)), _work(std::move(work)) {}

 protected:
  void work(Connection& connection) override { _work(connection); }

 private:
  Work _work;
};

}  // namespace detail

// A connection owned by its own thread, used from the GUI thread: `run` hands work to that
// thread and resumes the awaiting coroutine on the GUI thread with the result or the failure.
// Jobs run one at a time in the order they were handed over, and their awaiters resume in
// that order too.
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
  void post(std::unique_ptr<detail::Job> job);

  std::unique_ptr<Thread> _thread;
};

template <typename Work>
auto Database::run(Work work) -> QCoro::Task<std::invoke_result_t<Work&, Connection&>> {
  using Result = std::invoke_result_t<Work&, Connection&>;
  Completer<> done;
  // A job finished before it is awaited must not overtake earlier jobs' resumptions.
  auto finished = done.waitInTurn();
  if constexpr (std::is_void_v<Result>) {
    post(std::make_unique<detail::WorkJob<Work>>(std::move(work), done));
    co_await finished;
  } else {
    auto result = std::make_shared<std::optional<Result>>();
    auto store = [work = std::move(work), result](Connection& connection) mutable {
      result->emplace(work(connection));
    };
    post(std::make_unique<detail::WorkJob<decltype(store)>>(std::move(store), done));
    co_await finished;
    co_return std::move(**result);
  }
}

}  // namespace lumra::core::db
