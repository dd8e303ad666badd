#include "core/db/database.h"

#include "core/errors.h"
#include "core/gui_thread.h"
#include "core/worker.h"

namespace lumra::core::db {

namespace detail {

Job::~Job() {
  if (_state) finish(std::make_exception_ptr(StateError("The database is closed")));
}

void Job::run(Connection& connection) {
  std::exception_ptr error;
  try {
    work(connection);
  } catch (...) {
    error = std::current_exception();
  }
  finish(error);
}

void Job::finish(std::exception_ptr error) {
  postToGuiThread([state = std::move(_state), error] {
    state->done = true;
    state->error = error;
    if (state->waiter) state->waiter.resume();
  });
}

}  // namespace detail

class Database::Thread final : public Worker<std::unique_ptr<detail::Job>> {
 public:
  Thread() { start(); }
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

detail::JobAwaiter Database::post(std::unique_ptr<detail::Job> job,
                                  std::shared_ptr<detail::JobState> state) {
  LUMRA_ASSERT_GUI_THREAD();
  _thread->post(std::move(job));
  return detail::JobAwaiter(std::move(state));
}

}  // namespace lumra::core::db
