#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

#include "core/db/connection.h"

namespace lumra::imessage {

// How many commits other connections have made to a database file, as SQLite's data_version
// counts them for a connection of our own. Used by one thread; its connection and statement
// are made on the first read and kept, since it is read on every poll.
class CommitCounter {
 public:
  explicit CommitCounter(std::filesystem::path database) : _database(std::move(database)) {}

  // None while the file cannot be opened or read; the next read tries again.
  std::optional<std::int64_t> read();

 private:
  const std::filesystem::path _database;
  core::db::Connection _connection;
  std::optional<core::db::Statement> _version;  // goes before its connection
};

}  // namespace lumra::imessage
