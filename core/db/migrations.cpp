/*
 * Brings a database up to the newest schema version in the list. `run` opens one write transaction
 * around `migrate`, which creates the bookkeeping table if needed, reads the recorded version and
 * applies what is newer. The highest id in that table is the version.
 */
#include "core/db/migrations.h"

#include <algorithm>

#include "core/errors.h"

namespace lumra::core::db {

Migrations::Migrations(std::string tableName, std::vector<Migration> migrations)
    : _tableName(std::move(tableName)), _migrations(std::move(migrations)) {}

int Migrations::newestVersion() const {
  int newest = 0;
  for (const auto& migration : _migrations) newest = std::max(newest, migration.version);
  return newest;
}

void Migrations::run(Connection& connection) const {
  connection.writeTransaction([this](Connection& db) { migrate(db); });
}

int Migrations::currentVersion(Connection& connection) const {
  // max(id) is NULL on an empty table; ifnull makes it 0, so versions from 1 up all count as new.
  Statement statement = connection.query("SELECT ifnull(max(id), 0) as version FROM " + _tableName);
  statement.step();
  return statement.get<int>("version");
}

void Migrations::migrate(Connection& connection) const {
  connection.exec("CREATE TABLE IF NOT EXISTS " + _tableName +
                  "(id INTEGER PRIMARY KEY, down_migrations TEXT)");
  const int current = currentVersion(connection);
  const int newest = newestVersion();
  if (current > newest) {
    throw StateError("No down migration found from " + std::to_string(current) + " to " +
                     std::to_string(newest));
  }
  const std::string record = "INSERT INTO " + _tableName + "(id, down_migrations) VALUES(?, ?)";
  for (const auto& migration : _migrations) {
    // `current` stays fixed during the loop: with 1 recorded and versions 1 and 2 listed, only 2
    // runs.
    if (migration.version <= current) continue;
    migration.up(connection);
    connection.execute(record, migration.version, std::nullopt);
  }
}

}  // namespace lumra::core::db
