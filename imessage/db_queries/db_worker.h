#pragma once

#include <QCoroTask>
#include <QObject>
#include <memory>
#include <string>
#include <variant>

#include "core/observable.h"
#include "imessage/db_queries/database_listener.h"
#include "imessage/db_queries/db_executor.h"

namespace lumra::imessage {

// Serves one database file from two workers: a watcher that reports changes of the file or its
// "-wal" on `databaseUpdatedStream`, and a query worker that owns the file's only connection.
// Lives on the GUI thread; destroying it stops both workers.
class DbWorker {
 public:
  explicit DbWorker(std::string path, bool readOnly = true, bool setWalMode = false);
  DbWorker(const DbWorker&) = delete;
  DbWorker& operator=(const DbWorker&) = delete;
  ~DbWorker();

  // Starts the watcher and the query worker; does not wait for the file to be open.
  void init();

  template <typename Operation>
  auto runQuery(std::string label, Operation operation) {
    return _executor.runQuery(std::move(label), std::move(operation));
  }

  // One event per reported change, to the listeners subscribed at that moment.
  core::EventStream<std::monostate>& databaseUpdatedStream() { return _databaseUpdated; }

  const std::string& path() const { return _path; }

 private:
  const std::string _path;
  const bool _readOnly;
  const bool _setWalMode;
  core::EventStream<std::monostate> _databaseUpdated;
  QObject _context;  // drops reports still queued when the worker goes away
  DbExecutor _executor;
  std::unique_ptr<DatabaseListener> _listener;
};

}  // namespace lumra::imessage
