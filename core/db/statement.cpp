/*
 * Carries one prepared SQLite statement from preparation to release. The constructor takes an idle
 * statement from the cache or prepares a new one; then values are bound, `step` moves row by row,
 * and the read methods fetch columns of the current row. The destructor and move assignment go
 * through `release`, which hands the statement back to the cache or finalizes it. Failed prepare,
 * bind and step calls throw DbError.
 */
#include "core/db/statement.h"

#include <sqlite3.h>

#include <utility>

#include "core/db/db_error.h"
#include "core/db/statement_cache.h"

namespace lumra::core::db {

namespace {

bool isBlank(std::string_view text) {
  return text.find_first_not_of(" \t\r\n;") == std::string_view::npos;
}

}  // namespace

Statement::Statement(sqlite3* connection, std::string_view sql,
                     const std::shared_ptr<StatementCache>& cache)
    : _connection(connection), _cache(cache), _sql(sql) {
  _statement = cache->take(sql);
  if (_statement) return;
  const char* tail = nullptr;
  check(
      sqlite3_prepare_v2(connection, sql.data(), static_cast<int>(sql.size()), &_statement, &tail));
  // One statement per Statement: a second one after the first would silently never run.
  const auto rest = sql.substr(static_cast<std::size_t>(tail - sql.data()));
  if (!isBlank(rest)) {
    // The destructor does not run when a constructor throws, so the statement is finalized here.
    // "SELECT 1; SELECT 2" ends up here, while "SELECT 1;" leaves a blank rest and passes.
    sqlite3_finalize(std::exchange(_statement, nullptr));
    throw DbError("More than one statement in: " + std::string(sql), SQLITE_MISUSE);
  }
  // SQLite accepts empty or comment-only text without an error and yields a null statement.
  if (!_statement) throw DbError("No statement in: " + std::string(sql), SQLITE_MISUSE);
}

Statement::Statement(Statement&& other) noexcept
    : _connection(std::exchange(other._connection, nullptr)),
      _statement(std::exchange(other._statement, nullptr)),
      _cache(std::move(other._cache)),
      _sql(std::move(other._sql)) {}

Statement& Statement::operator=(Statement&& other) noexcept {
  if (this != &other) {
    // Has to come first: the old statement goes back under the old `_sql`, which is overwritten
    // below.
    release();
    _connection = std::exchange(other._connection, nullptr);
    _statement = std::exchange(other._statement, nullptr);
    _cache = std::move(other._cache);
    _sql = std::move(other._sql);
  }
  return *this;
}

Statement::~Statement() {
  release();
}

void Statement::release() noexcept {
  // A null pointer means there is nothing to give back, as in a moved-from object.
  sqlite3_stmt* statement = std::exchange(_statement, nullptr);
  if (!statement) return;
  if (const auto cache = _cache.lock()) {
    cache->give(std::move(_sql), statement);
  } else {
    sqlite3_finalize(statement);
  }
}

bool Statement::step() {
  const int result = sqlite3_step(_statement);
  if (result == SQLITE_ROW) return true;
  if (result == SQLITE_DONE) return false;
  // The reset returns the same error; the message must be read before it.
  const DbError error(sqlite3_errmsg(_connection), sqlite3_extended_errcode(_connection));
  sqlite3_reset(_statement);
  throw error;
}

void Statement::run() {
  while (step()) {
  }
}

void Statement::reset() {
  sqlite3_reset(_statement);
  // sqlite3_reset keeps the bindings, so they are cleared separately; a parameter not bound again
  // is then NULL.
  sqlite3_clear_bindings(_statement);
}

int Statement::columnCount() const {
  return sqlite3_column_count(_statement);
}

std::string Statement::columnName(int column) const {
  return sqlite3_column_name(_statement, column);
}

int Statement::columnIndex(std::string_view name) const {
  for (int column = 0, count = columnCount(); column < count; ++column) {
    // Compares the characters, case included; of two columns with the same name the leftmost wins.
    if (sqlite3_column_name(_statement, column) == name) return column;
  }
  throw NotFoundError("No column " + std::string(name));
}

bool Statement::isNull(int column) const {
  return sqlite3_column_type(_statement, column) == SQLITE_NULL;
}

ColumnType Statement::columnType(int column) const {
  switch (sqlite3_column_type(_statement, column)) {
    case SQLITE_INTEGER:
      return ColumnType::integer;
    case SQLITE_FLOAT:
      return ColumnType::real;
    case SQLITE_TEXT:
      return ColumnType::text;
    case SQLITE_BLOB:
      return ColumnType::blob;
    default:
      return ColumnType::null;
  }
}

void Statement::bindNull(int index) {
  check(sqlite3_bind_null(_statement, index));
}

void Statement::bindInt64(int index, std::int64_t value) {
  check(sqlite3_bind_int64(_statement, index, value));
}

void Statement::bindDouble(int index, double value) {
  check(sqlite3_bind_double(_statement, index, value));
}

void Statement::bindText(int index, std::string_view value) {
  // SQLITE_TRANSIENT makes SQLite copy the bytes during the call, so `value` may point into a
  // temporary such as the local UTF-8 array in `bind`.
  check(sqlite3_bind_text64(_statement, index, value.data(), value.size(), SQLITE_TRANSIENT,
                            SQLITE_UTF8));
}

void Statement::bindBlob(int index, const QByteArray& value) {
  check(sqlite3_bind_blob64(_statement, index, value.constData(),
                            static_cast<sqlite3_uint64>(value.size()), SQLITE_TRANSIENT));
}

void Statement::checkNotNull(int column) const {
  if (column < 0 || column >= columnCount()) {
    throw RangeError("No column " + std::to_string(column));
  }
  if (isNull(column)) throw TypeError("Column " + columnName(column) + " is NULL");
}

std::int64_t Statement::readInt64(int column) const {
  return sqlite3_column_int64(_statement, column);
}

double Statement::readDouble(int column) const {
  return sqlite3_column_double(_statement, column);
}

std::string_view Statement::readText(int column) const {
  // The text call comes before the byte count because it may convert the value to UTF-8 and change
  // its length. The view does not outlive the current row, so `get` copies it at once.
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(_statement, column));
  return {text, static_cast<std::size_t>(sqlite3_column_bytes(_statement, column))};
}

QByteArray Statement::readBlob(int column) const {
  const auto* bytes = static_cast<const char*>(sqlite3_column_blob(_statement, column));
  return QByteArray(bytes, sqlite3_column_bytes(_statement, column));
}

// The connection holds only its latest error, so this must directly follow the call whose result
// it checks.
void Statement::check(int result) const {
  if (result != SQLITE_OK) {
    throw DbError(sqlite3_errmsg(_connection), sqlite3_extended_errcode(_connection));
  }
}

}  // namespace lumra::core::db
