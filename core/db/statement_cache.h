#pragma once

#include <cstddef>
#include <list>
#include <string>
#include <string_view>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

namespace lumra::core::db {

// The prepared statements a connection keeps for SQL it runs again: preparing parses the SQL and
// plans it, which for a short query on a wide table costs more than running it. Keyed by the SQL
// text; the least recently used goes first when full. A kept statement is idle: reset, its
// bindings cleared. Used by its connection's thread only.
class StatementCache {
 public:
  static constexpr std::size_t kCapacity = 48;

  StatementCache() = default;
  StatementCache(const StatementCache&) = delete;
  StatementCache& operator=(const StatementCache&) = delete;
  ~StatementCache();

  // The idle statement kept for `sql`, now the caller's; null when none is kept.
  sqlite3_stmt* take(std::string_view sql);
  // Takes back a statement prepared from `sql`, resetting it and clearing its bindings.
  void give(std::string sql, sqlite3_stmt* statement) noexcept;

  std::size_t size() const { return _entries.size(); }

 private:
  struct Entry {
    std::string sql;
    sqlite3_stmt* statement;
  };
  // The most recently given first.
  std::list<Entry> _entries;
  // Keys view the texts of `_entries`, which stay where they are.
  std::unordered_map<std::string_view, std::list<Entry>::iterator> _bySql;
};

}  // namespace lumra::core::db
