/*
 * Copies the current row of a database statement into a map and converts its values when a record
 * asks for them. read() keeps each value in its stored type. The typed readers look it up through
 * find() and throw RowDecodeError with the column's name when the value does not fit. The required
 * variants call the plain ones and turn none into an error as well.
 */
#include "imessage/models/row.h"

#include <cmath>

#include "core/db/statement.h"
#include "imessage/models/date_time_hook.h"

namespace lumra::imessage {

namespace {

// Joins lambdas into one visitor, whose overload std::visit picks by the stored type. It must
// accept each alternative of RowValue, or the code does not compile.
template <class... Ts>
struct Overloaded : Ts... {
  using Ts::operator()...;
};

std::string name(std::string_view key) {
  return std::string(key);
}

// Halves round away from zero: 2.5 gives 3 and -2.5 gives -3. Infinity and NaN are refused first,
// as they have no integer to round to.
std::int64_t rounded(double value, std::string_view key) {
  if (!std::isfinite(value)) throw RowDecodeError("Field " + name(key) + " is not a number");
  return std::llround(value);
}

}  // namespace

Row Row::read(const core::db::Statement& statement) {
  Row row;
  for (int column = 0, count = statement.columnCount(); column < count; ++column) {
    RowValue value;
    switch (statement.columnType(column)) {
      case core::db::ColumnType::integer:
        value = statement.get<std::int64_t>(column);
        break;
      case core::db::ColumnType::real:
        value = statement.get<double>(column);
        break;
      case core::db::ColumnType::text:
        value = statement.get<QString>(column);
        break;
      case core::db::ColumnType::blob:
        value = statement.get<QByteArray>(column);
        break;
      // The value stays std::monostate and its key is still stored, so contains() is true for a
      // NULL column and false for one that was not selected.
      case core::db::ColumnType::null:
        break;
    }
    row._values[statement.columnName(column)] = std::move(value);
  }
  return row;
}

// The pointer leads into the map, so it is usable only while the row lives, and a set() on the
// same key changes what it points at.
const RowValue* Row::find(std::string_view key) const {
  auto found = _values.find(key);
  return found == _values.end() ? nullptr : &found->second;
}

std::optional<std::int64_t> Row::integer(std::string_view key) const {
  auto value = find(key);
  if (!value) return std::nullopt;
  return std::visit(
      Overloaded{
          [](std::monostate) -> std::optional<std::int64_t> { return std::nullopt; },
          [](std::int64_t v) -> std::optional<std::int64_t> { return v; },
          [&](double v) -> std::optional<std::int64_t> { return rounded(v, key); },
          [&](const QString& v) -> std::optional<std::int64_t> {
            // Goes through double, so " 12.6 " gives 13 and "1e3" gives 1000. An empty text does
            // not parse and throws instead of reading as none.
            bool ok = false;
            const double parsed = v.trimmed().toDouble(&ok);
            if (!ok) throw RowDecodeError("Field " + name(key) + " is not a number");
            return rounded(parsed, key);
          },
          [&](const QByteArray&) -> std::optional<std::int64_t> {
            throw RowDecodeError("Field " + name(key) + " is not a number");
          }},
      *value);
}

// The text has to be exactly "true": "1" and "TRUE" read as false, unlike the integer 1. Only a
// blob throws.
std::optional<bool> Row::flag(std::string_view key) const {
  auto value = find(key);
  if (!value) return std::nullopt;
  return std::visit(
      Overloaded{[](std::monostate) -> std::optional<bool> { return std::nullopt; },
                 [](std::int64_t v) -> std::optional<bool> { return v != 0; },
                 [](double v) -> std::optional<bool> { return v != 0; },
                 [](const QString& v) -> std::optional<bool> { return v == "true"; },
                 [&](const QByteArray&) -> std::optional<bool> {
                   throw RowDecodeError("Field " + name(key) + " is not a flag");
                 }},
      *value);
}

// An empty text stays an empty string and is not none, so requiredText() accepts it.
std::optional<QString> Row::text(std::string_view key) const {
  auto value = find(key);
  if (!value) return std::nullopt;
  return std::visit(
      Overloaded{[](std::monostate) -> std::optional<QString> { return std::nullopt; },
                 [](std::int64_t v) -> std::optional<QString> { return QString::number(v); },
                 [](double v) -> std::optional<QString> { return QString::number(v); },
                 [](const QString& v) -> std::optional<QString> { return v; },
                 [&](const QByteArray&) -> std::optional<QString> {
                   throw RowDecodeError("Field " + name(key) + " is not a text");
                 }},
      *value);
}

// Numbers throw here, whereas text() prints them.
std::optional<QByteArray> Row::bytes(std::string_view key) const {
  auto value = find(key);
  if (!value) return std::nullopt;
  if (auto blob = std::get_if<QByteArray>(value)) return *blob;
  if (auto text = std::get_if<QString>(value)) return text->toUtf8();
  if (std::holds_alternative<std::monostate>(*value)) return std::nullopt;
  throw RowDecodeError("Field " + name(key) + " is not a blob");
}

std::optional<QDateTime> Row::time(std::string_view key) const {
  auto value = find(key);
  if (!value || std::holds_alternative<std::monostate>(*value)) return std::nullopt;
  if (auto text = std::get_if<QString>(value)) {
    // A text with an offset is moved to local time, so both branches return local times.
    auto parsed = QDateTime::fromString(*text, Qt::ISODateWithMs);
    if (!parsed.isValid()) throw RowDecodeError("Field " + name(key) + " is not a time");
    return parsed.toLocalTime();
  }
  // integer() cannot return none here, because absent, NULL and text are handled above. A real is
  // rounded to a whole millisecond, and a blob throws.
  return QDateTime::fromMSecsSinceEpoch(*integer(key));
}

// Only an absent key is settled here; NULL is passed to the hook as std::monostate.
std::optional<QDateTime> Row::messagesTime(std::string_view key) const {
  auto value = find(key);
  return value ? DateTimeHook::beforeDecode(*value) : std::nullopt;
}

void Row::requireKey(std::string_view key) const {
  if (!find(key)) throw RowDecodeError("Missing required field " + name(key));
}

// A value of the wrong type already throws inside integer(), so the error raised here means absent
// or NULL.
std::int64_t Row::requiredInteger(std::string_view key) const {
  auto value = integer(key);
  if (!value) throw RowDecodeError("Missing required field " + name(key));
  return *value;
}

QString Row::requiredText(std::string_view key) const {
  auto value = text(key);
  if (!value) throw RowDecodeError("Missing required field " + name(key));
  return *value;
}

}  // namespace lumra::imessage
