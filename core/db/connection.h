#pragma once

#include <QStringList>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "core/db/statement.h"
#include "core/errors.h"

struct sqlite3;

namespace lumra::core::db {

enum class OpenMode { readOnly, readWrite, readWriteCreate };

// One SQLite connection. Used by one thread at a time; several connections (in this process
// or others) may share a file. Keeps the statements it prepared for running again (SQLite
// prepares a kept one again by itself after a schema change). Closed when destroyed.
class Connection {
 public:
  Connection() = default;
  static Connection open(const std::string& path, OpenMode mode = OpenMode::readWriteCreate);
  Connection(Connection&& other) noexcept;
  Connection& operator=(Connection&& other) noexcept;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection();

  bool isOpen() const { return _handle != nullptr; }
  const std::string& path() const { return _path; }

  // Runs SQL without parameters, one or more statements (schema, pragmas).
  void exec(std::string_view sql);
  // Exactly one statement, its parameters not bound yet; a kept one when there is.
  Statement prepare(std::string_view sql);
  // One statement with `values` bound to its parameters 1..n, ready to step.
  template <typename... Args>
  Statement query(std::string_view sql, const Args&... values) {
    Statement statement = prepare(sql);
    statement.bindAll(values...);
    return statement;
  }
  // Runs one statement with `values` bound to its end; answers the rows it changed.
  template <typename... Args>
  int execute(std::string_view sql, const Args&... values) {
    query(sql, values...).run();
    return changes();
  }

  std::int64_t lastInsertRowId() const;
  int changes() const;
  bool inTransaction() const;

  // Runs `work(*this)` in a write transaction (BEGIN IMMEDIATE; a savepoint when one is already
  // open) that commits when `work` returns and rolls back when it throws.
  template <typename Work>
  auto writeTransaction(Work&& work) -> std::invoke_result_t<Work&, Connection&>;

 private:
  void requireOpen() const;
  void close() noexcept;

  sqlite3* _handle = nullptr;
  std::string _path;
  std::shared_ptr<StatementCache> _statements;
};

// A write transaction held by scope: rolled back when it ends without `commit()`. Nested inside
// another transaction it becomes a savepoint, so its rollback leaves the outer work alone.
class WriteTransaction {
 public:
  explicit WriteTransaction(Connection& connection);
  WriteTransaction(const WriteTransaction&) = delete;
  WriteTransaction& operator=(const WriteTransaction&) = delete;
  ~WriteTransaction();

  void commit();

 private:
  Connection& _connection;
  bool _nested;
  bool _open = true;
};

template <typename Work>
auto Connection::writeTransaction(Work&& work) -> std::invoke_result_t<Work&, Connection&> {
  WriteTransaction transaction(*this);
  if constexpr (std::is_void_v<std::invoke_result_t<Work&, Connection&>>) {
    work(*this);
    transaction.commit();
  } else {
    auto result = work(*this);
    transaction.commit();
    return result;
  }
}

// Inserts one row and reads it back in the same write transaction: `insertSql` runs with
// `values`, then `selectSql`, whose only parameter is the row id, selects the new row from the
// same table ("... WHERE rowid = ?") and `readRow(statement)` maps it.
template <typename ReadRow, typename... Args>
auto insertAndReadBack(Connection& connection, std::string_view insertSql,
                       std::string_view selectSql, ReadRow readRow, const Args&... values)
    -> std::invoke_result_t<ReadRow&, Statement&> {
  return connection.writeTransaction([&](Connection& db) {
    db.execute(insertSql, values...);
    Statement select = db.query(selectSql, db.lastInsertRowId());
    if (!select.step()) throw NotFoundError("The inserted row was not found");
    return readRow(select);
  });
}

// The first column of every row `sql` selects, as texts, in the order of the rows.
template <typename... Args>
QStringList firstColumnTexts(Connection& connection, std::string_view sql, const Args&... values) {
  QStringList texts;
  Statement rows = connection.query(sql, values...);
  while (rows.step()) texts.append(rows.get<QString>(0));
  return texts;
}

}  // namespace lumra::core::db
