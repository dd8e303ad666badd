/*
 * Opens the database on its worker and settles the one completer that requests wait on: with null
 * once the connection is there, with the exception when opening failed, or with a StateError when
 * the executor is destroyed first. The open coroutine holds the shared state itself, so it can
 * finish after the executor is gone.
 */
#include "imessage/db_queries/db_executor.h"

#include "core/fire_and_forget.h"

namespace lumra::imessage {

DbExecutor::~DbExecutor() {
  _state->closed = true;
  _state->ready.complete(std::make_exception_ptr(core::StateError("The database is closed")));
  _state->database.reset();
}

void DbExecutor::startDbExecutorIsolate(const std::string& path, bool readOnly,
                                        bool setWalMode) {
  auto connect = [path, readOnly, setWalMode] {
    auto connection = core::db::Connection::open(
        path, readOnly ? core::db::OpenMode::readOnly : core::db::OpenMode::readWriteCreate);
    // Another program writes the Messages database all the time: wait out its locks.
    connection.exec("PRAGMA busy_timeout = 5000;");
    if (setWalMode) connection.exec("PRAGMA journal_mode = WAL;");
    return connection;
  };
  core::fireAndForget(open(_state, std::move(connect)), "Opening " + path);
}

QCoro::Task<> DbExecutor::open(std::shared_ptr<State> state, core::db::Database::Connect connect) {
  std::exception_ptr failure;
  try {
    auto opening = core::db::Database::open(std::move(connect));
    auto database = co_await std::move(opening);
    // Once closed, a database that opens late is dropped here instead of stored.
    if (!state->closed) state->database = std::move(database);
  } catch (...) {
    failure = std::current_exception();
  }
  state->ready.complete(failure);
}

}  // namespace lumra::imessage
