#include "core/db/app_database.h"

#include "core/db/database_migrations.h"

namespace lumra::core::db {

Connection openAppConnection(const std::string& path) {
  Connection connection = Connection::open(path, OpenMode::readWriteCreate);
  // The time-out goes first: switching to the write-ahead log waits on other programs' locks.
  connection.exec("PRAGMA busy_timeout = 30000");
  connection.exec("PRAGMA journal_mode = WAL");
  connection.exec("PRAGMA synchronous = NORMAL");
  // 6 x 1024 x 1024 bytes.
  connection.exec("PRAGMA journal_size_limit = 6291456");
  return connection;
}

QCoro::Task<std::unique_ptr<Database>> openAppDatabase(std::string path) {
  auto opening = Database::open([path] { return openAppConnection(path); });
  std::unique_ptr<Database> database = co_await std::move(opening);
  auto migrating = database->run(
      [](Connection& connection) { DatabaseMigrations::migrations().run(connection); });
  // A failed migration is rethrown here, so the caller gets the exception and `database` is
  // destroyed.
  co_await std::move(migrating);
  co_return database;
}

}  // namespace lumra::core::db
