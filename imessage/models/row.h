#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "core/errors.h"

namespace lumra::core::db {
class Statement;
}

namespace lumra::imessage {

// One column's value as SQLite stores it.
using RowValue = std::variant<std::monostate, std::int64_t, double, QString, QByteArray>;

// A result row: column name to value. Records are decoded from rows by the value rules below:
// a missing key and NULL both read as none.
class Row {
 public:
  Row() = default;
  // The current row of `statement`; a later column of the same name replaces an earlier one.
  static Row read(const core::db::Statement& statement);

  void set(std::string key, RowValue value) { _values[std::move(key)] = std::move(value); }
  const RowValue* find(std::string_view key) const;
  bool contains(std::string_view key) const { return find(key) != nullptr; }

  // Integers: an integer, a real rounded, or a text parsed as a number and rounded.
  std::optional<std::int64_t> integer(std::string_view key) const;
  // Flags: true for a non-zero number or the text "true".
  std::optional<bool> flag(std::string_view key) const;
  // Texts: the value's printed form (a number in decimal).
  std::optional<QString> text(std::string_view key) const;
  // Blobs as stored (a text as its UTF-8 bytes).
  std::optional<QByteArray> bytes(std::string_view key) const;
  // A time without the Messages hook: milliseconds since 1970 or an ISO 8601 text.
  std::optional<QDateTime> time(std::string_view key) const;
  // Messages database times through DateTimeHook.
  std::optional<QDateTime> messagesTime(std::string_view key) const;

  // The same, failing with RowDecodeError when the key is missing or NULL.
  std::int64_t requiredInteger(std::string_view key) const;
  QString requiredText(std::string_view key) const;
  // The key must be present; its value may be NULL.
  void requireKey(std::string_view key) const;

 private:
  std::map<std::string, RowValue, std::less<>> _values;
};

// A row that cannot become its record: a required field missing or NULL, or a value that
// does not convert.
class RowDecodeError : public core::FormatError {
 public:
  using FormatError::FormatError;
};

}  // namespace lumra::imessage
