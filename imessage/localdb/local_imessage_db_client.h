#pragma once

#include <QCoroTask>
#include <string>

#include "imessage/db_queries/db_worker.h"

namespace lumra::imessage {

// The module's own database "imessage_local.db": done times and temporary messages. Owns the
// file's worker, read-write (created when missing) in write-ahead-log mode. GUI thread.
class LocalImessageDbClient {
 public:
  explicit LocalImessageDbClient(std::string path);

  // Starts the worker and creates the tables that are missing.
  QCoro::Task<> init();

  DbWorker& worker() { return _worker; }

 private:
  DbWorker _worker;
};

}  // namespace lumra::imessage
