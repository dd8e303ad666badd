/*
 * Turns SQLite's C calls into an owned handle whose SQL failures are thrown as DbError. Opening
 * sets up the handle and the statement cache, and preparing a statement draws on both.
 * WriteTransaction sends its begin, commit and rollback through exec, and settles at construction
 * whether it is the outer transaction or a savepoint.
 */
#include "core/db/connection.h"

#include <sqlite3.h>

#include "core/db/db_error.h"
#include "core/db/statement_cache.h"

namespace lumra::core::db {

namespace {

int openFlags(OpenMode mode) {
  switch (mode) {
    case OpenMode::readOnly:
      return SQLITE_OPEN_READONLY;
    case OpenMode::readWrite:
      return SQLITE_OPEN_READWRITE;
    case OpenMode::readWriteCreate:
      return SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
  }
  return SQLITE_OPEN_READONLY;
}

}  // namespace

Connection Connection::open(const std::string& path, OpenMode mode) {
  Connection connection;
  connection._path = path;
  // NOMUTEX drops SQLite's own locking on the connection, so two threads must not use it at once.
  const int result = sqlite3_open_v2(path.c_str(), &connection._handle,
                                     openFlags(mode) | SQLITE_OPEN_NOMUTEX, nullptr);
  if (result != SQLITE_OK) {
    // The handle exists even on failure (unless out of memory) and holds the message.
    const std::string message =
        connection._handle ? sqlite3_errmsg(connection._handle) : sqlite3_errstr(result);
    // The text was copied above because unwinding destroys `connection`, and with it the handle
    // that owns the message.
    throw DbError(message + ": " + path, result);
  }
  sqlite3_extended_result_codes(connection._handle, 1);
  connection._statements = std::make_shared<StatementCache>();
  return connection;
}

Connection::Connection(Connection&& other) noexcept
    : _handle(std::exchange(other._handle, nullptr)),
      _path(std::move(other._path)),
      _statements(std::move(other._statements)) {}

Connection& Connection::operator=(Connection&& other) noexcept {
  if (this != &other) {
    close();
    _handle = std::exchange(other._handle, nullptr);
    _path = std::move(other._path);
    _statements = std::move(other._statements);
  }
  return *this;
}

Connection::~Connection() {
  close();
}

// The kept statements go first; close_v2 waits for those still in use instead of failing with
// SQLITE_BUSY.
void Connection::close() noexcept {
  _statements.reset();
  // The handle is not cleared here: both callers overwrite it or end the object right after.
  sqlite3_close_v2(_handle);
}

void Connection::exec(std::string_view sql) {
  requireOpen();
  const std::string text(sql);
  char* message = nullptr;
  const int result = sqlite3_exec(_handle, text.c_str(), nullptr, nullptr, &message);
  if (result != SQLITE_OK) {
    const std::string what = message ? message : sqlite3_errstr(result);
    sqlite3_free(message);
    throw DbError(what, sqlite3_extended_errcode(_handle));
  }
}

Statement Connection::prepare(std::string_view sql) {
  requireOpen();
  return Statement(_handle, sql, _statements);
}

void Connection::requireOpen() const {
  if (!_handle) throw StateError("The database connection is closed");
}

std::int64_t Connection::lastInsertRowId() const {
  return sqlite3_last_insert_rowid(_handle);
}

int Connection::changes() const {
  return sqlite3_changes(_handle);
}

bool Connection::inTransaction() const {
  return sqlite3_get_autocommit(_handle) == 0;
}

// BEGIN IMMEDIATE takes the write lock at once, so a locked database fails here and not midway
// through the work. Deeper levels can share the savepoint name, as SQLite picks the innermost
// match.
WriteTransaction::WriteTransaction(Connection& connection)
    : _connection(connection), _nested(connection.inTransaction()) {
  _connection.exec(_nested ? "SAVEPOINT write_transaction" : "BEGIN IMMEDIATE");
}

WriteTransaction::~WriteTransaction() {
  if (!_open) return;
  try {
    if (_nested) {
      // ROLLBACK TO undoes the work but keeps the savepoint open; RELEASE then removes it.
      _connection.exec("ROLLBACK TO write_transaction; RELEASE write_transaction");
    } else if (_connection.inTransaction()) {
      // Some failures (disk full, I/O) already rolled the transaction back.
      _connection.exec("ROLLBACK");
    }
  } catch (const DbError&) {
    // Nothing more to undo from a destructor; the failure that got us here is what matters.
  }
}

void WriteTransaction::commit() {
  // If this throws, _open stays true and the destructor rolls back.
  _connection.exec(_nested ? "RELEASE write_transaction" : "COMMIT");
  _open = false;
}

}  // namespace lumra::core::db
