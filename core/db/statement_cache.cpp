#include "core/db/statement_cache.h"

#include <sqlite3.h>

namespace lumra::core::db {

StatementCache::~StatementCache() {
  for (const auto& entry : _entries) sqlite3_finalize(entry.statement);
}

sqlite3_stmt* StatementCache::take(std::string_view sql) {
  const auto found = _bySql.find(sql);
  if (found == _bySql.end()) return nullptr;
  const auto entry = found->second;
  sqlite3_stmt* statement = entry->statement;
  _bySql.erase(found);
  _entries.erase(entry);
  return statement;
}

void StatementCache::give(std::string sql, sqlite3_stmt* statement) noexcept {
  // An unfinished statement would hold its read transaction open; the reset also answers the
  // error of a failed step, which its caller has had.
  sqlite3_reset(statement);
  sqlite3_clear_bindings(statement);
  // Two statements of one SQL were in use at once: one is enough to keep.
  if (_bySql.contains(sql)) {
    sqlite3_finalize(statement);
    return;
  }
  _entries.push_front({std::move(sql), statement});
  _bySql.emplace(_entries.front().sql, _entries.begin());
  if (_entries.size() > kCapacity) {
    _bySql.erase(_entries.back().sql);
    sqlite3_finalize(_entries.back().statement);
    _entries.pop_back();
  }
}

}  // namespace lumra::core::db
