/*
 * Runs jobs on the thread that owns the connection and settles each job's completer with the
 * outcome. Opening is itself the first job: it replaces the closed connection that the thread
 * starts with.
 */
#include "core/db/database.h"

#include "core/errors.h"
#include "core/gui_thread.h"
#include "core/worker.h"

namespace lumra::core::db {

namespace detail {

Job::~Job() {
  if (!_done.isCompleted())
    _done.fail(std::make_exception_ptr(StateError("The database is closed")));
}

void Job::run(Connection& connection) {
  try {
    work(connection);
  } catch (...) {
    // The exception goes to the awaiter instead of escaping into the worker.
    _done.fail(std::current_exception());
    return;
  }
  _done.complete();
}

}  // namespace detail

class Database::Thread final : public Worker<std::unique_ptr<detail::Job>> {
 public:
  Thread() { start(); }
  // Stopping waits for no later destructor: handle and onStop need _connection, which is gone once
  // the base is destroyed.
  ~Thread() override { stop(); }

 protected:
  void handle(std::unique_ptr<detail::Job> job) override { job->run(_connection); }
  // The connection is closed by the thread that used it.
  void onStop() override { _connection = Connection(); }

 private:
  Connection _connection;
};

Database::Database() : _thread(std::make_unique<Thread>()) {}

Database::~Database() = default;

QCoro::Task<std::unique_ptr<Database>> Database::open(Connect connect) {
  std::unique_ptr<Database> database(new Database());
  auto opening = database->run(
      [connect = std::move(connect)](Connection& connection) { connection = connect(); });
  co_await std::move(opening);
  co_return database;
}

void Database::post(std::unique_ptr<detail::Job> job) {
  LUMRA_ASSERT_GUI_THREAD();
  _thread->post(std::move(job));
}

}  // namespace lumra::core::db
