#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/db/connection.h"

namespace lumra::core::db {

struct Migration {
  int version;
  std::function<void(Connection&)> up;
};

// Numbered schema migrations with a bookkeeping table holding one row per applied version.
class Migrations {
 public:
  Migrations(std::string tableName, std::vector<Migration> migrations);

  const std::string& tableName() const { return _tableName; }
  int newestVersion() const;

  // Brings the file to the newest version in one write transaction: every migration above the
  // recorded version runs in list order. Any failure, or a file newer than this list, rolls
  // everything back and throws.
  void run(Connection& connection) const;

 private:
  int currentVersion(Connection& connection) const;
  void migrate(Connection& connection) const;

  std::string _tableName;
  std::vector<Migration> _migrations;
};

}  // namespace lumra::core::db
