#pragma once

#include <QCoroTask>
#include <QLoggingCategory>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>

#include "core/completer.h"
#include "core/db/database.h"
#include "core/logging/log_categories.h"

namespace lumra::imessage {

// The GUI-thread side of a query worker: the worker's thread owns the only connection to the
// file and runs the operations in arrival order. Requests made before the connection is open
// wait for it; when the file cannot be opened, they and every later request fail with the
// opening's error. Each request is answered by its own reply, whatever its label. GUI thread.
class DbExecutor {
 public:
  DbExecutor() = default;
  DbExecutor(const DbExecutor&) = delete;
  DbExecutor& operator=(const DbExecutor&) = delete;
  // Requests still waiting fail with StateError; the worker's thread is joined.
  ~DbExecutor();

  // Starts the query worker, which opens `path` read-only or read-write (created when missing)
  // and then, with `setWalMode`, switches the file to write-ahead logging. Returns at once.
  void startDbExecutorIsolate(const std::string& path, bool readOnly, bool setWalMode);

  // Runs `operation(connection)` on the worker and answers its result or raises its failure.
  // `label` names the request in the log.
  template <typename Operation>
  auto runQuery(std::string label, Operation operation)
      -> QCoro::Task<std::invoke_result_t<Operation&, core::db::Connection&>>;

 private:
  struct State {
    core::Completer<std::exception_ptr> ready;  // null on success, else why the open failed
    std::unique_ptr<core::db::Database> database;
    bool closed = false;
  };

  static QCoro::Task<> open(std::shared_ptr<State> state, core::db::Database::Connect connect);

  std::shared_ptr<State> _state = std::make_shared<State>();
};

template <typename Operation>
auto DbExecutor::runQuery(std::string label, Operation operation)
    -> QCoro::Task<std::invoke_result_t<Operation&, core::db::Connection&>> {
  auto state = _state;
  // In turn: a request made just after the opening must not overtake those that waited for it.
  auto ready = state->ready.waitInTurn();
  if (auto failed = co_await ready) std::rethrow_exception(failed);
  if (!state->database) throw core::StateError("Database executor isolate not initialized");
  try {
    // Named: gcc 12 mishandles temporaries inside a co_await expression.
    auto running = state->database->run(std::move(operation));
    co_return co_await std::move(running);
  } catch (const std::exception& error) {
    qCDebug(core::lcImessage) << "Request" << label.c_str() << "failed:" << error.what();
    throw;
  }
}

}  // namespace lumra::imessage
