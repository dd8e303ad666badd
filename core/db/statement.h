#pragma once

#include <QByteArray>
#include <QString>
#include <concepts>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

struct sqlite3;
struct sqlite3_stmt;

namespace lumra::core::db {

template <typename T>
struct IsOptional : std::false_type {};
template <typename T>
struct IsOptional<std::optional<T>> : std::true_type {};

// The storage class of a column's value in the current row.
enum class ColumnType { integer, real, text, blob, null };

class StatementCache;

// One prepared statement with positional ("?") parameters. Values are only ever bound, never
// spliced into the SQL. Text is UTF-8 (std::string, std::string_view, QString); QByteArray is a
// blob; std::optional and std::nullopt bind NULL when empty. Taken from its connection's cache
// when one is kept there for the same SQL, and given back to it instead of being finalized.
class Statement {
 public:
  Statement(sqlite3* connection, std::string_view sql,
            const std::shared_ptr<StatementCache>& cache);
  Statement(Statement&& other) noexcept;
  Statement& operator=(Statement&& other) noexcept;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement();

  // `index` counts from 1, as in SQLite.
  template <typename T>
  Statement& bind(int index, const T& value);

  // Binds the values to the parameters 1..n.
  template <typename... Args>
  Statement& bindAll(const Args&... values) {
    int index = 0;
    (bind(++index, values), ...);
    return *this;
  }

  // Runs to the next row: true when a row is ready to read, false when the statement is done.
  bool step();
  // Steps through every row that is left.
  void run();
  // Back to the start with the bindings cleared, for running it again.
  void reset();

  int columnCount() const;
  std::string columnName(int column) const;
  // Index of the result column called `name`; throws NotFoundError when there is none.
  int columnIndex(std::string_view name) const;
  bool isNull(int column) const;
  ColumnType columnType(int column) const;

  // Column `column` (from 0) of the current row as T: std::int64_t, int, bool, double,
  // std::string, QString, QByteArray or std::optional of one of them. NULL needs an optional.
  template <typename T>
  T get(int column) const;
  template <typename T>
  T get(std::string_view name) const {
    return get<T>(columnIndex(name));
  }

 private:
  void bindNull(int index);
  void bindInt64(int index, std::int64_t value);
  void bindDouble(int index, double value);
  void bindText(int index, std::string_view value);
  void bindBlob(int index, const QByteArray& value);
  void checkNotNull(int column) const;
  std::int64_t readInt64(int column) const;
  double readDouble(int column) const;
  std::string_view readText(int column) const;
  QByteArray readBlob(int column) const;
  void check(int result) const;
  void release() noexcept;

  sqlite3* _connection = nullptr;
  sqlite3_stmt* _statement = nullptr;
  // The cache it goes back to, and its key; a cache gone with its connection takes nothing.
  std::weak_ptr<StatementCache> _cache;
  std::string _sql;
};

template <typename T>
Statement& Statement::bind(int index, const T& value) {
  if constexpr (IsOptional<T>::value) {
    if (value) return bind(index, *value);
    bindNull(index);
  } else if constexpr (std::is_same_v<T, std::nullopt_t> || std::is_same_v<T, std::nullptr_t>) {
    bindNull(index);
  } else if constexpr (std::is_same_v<T, bool>) {
    bindInt64(index, value ? 1 : 0);
  } else if constexpr (std::integral<T>) {
    static_assert(sizeof(T) < 8 || std::is_signed_v<T>, "unsigned 64-bit values do not fit");
    bindInt64(index, static_cast<std::int64_t>(value));
  } else if constexpr (std::floating_point<T>) {
    bindDouble(index, value);
  } else if constexpr (std::is_same_v<T, QByteArray>) {
    bindBlob(index, value);
  } else if constexpr (std::is_same_v<T, QString>) {
    const QByteArray utf8 = value.toUtf8();
    bindText(index, std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
  } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
    bindText(index, std::string_view(value));
  } else {
    static_assert(sizeof(T) == 0, "no SQLite binding for this type");
  }
  return *this;
}

template <typename T>
T Statement::get(int column) const {
  if constexpr (IsOptional<T>::value) {
    if (isNull(column)) return std::nullopt;
    return get<typename T::value_type>(column);
  } else {
    checkNotNull(column);
    if constexpr (std::is_same_v<T, bool>) {
      return readInt64(column) != 0;
    } else if constexpr (std::integral<T>) {
      return static_cast<T>(readInt64(column));
    } else if constexpr (std::floating_point<T>) {
      return static_cast<T>(readDouble(column));
    } else if constexpr (std::is_same_v<T, std::string>) {
      return std::string(readText(column));
    } else if constexpr (std::is_same_v<T, QString>) {
      const auto text = readText(column);
      return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    } else if constexpr (std::is_same_v<T, QByteArray>) {
      return readBlob(column);
    } else {
      static_assert(sizeof(T) == 0, "no SQLite column read for this type");
    }
  }
}

}  // namespace lumra::core::db
