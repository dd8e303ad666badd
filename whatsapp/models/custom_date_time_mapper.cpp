/*
 * Converts a JSON date to a QDateTime, choosing by JSON type: integers are checked against a range
 * and read as seconds, texts are tried against one format after another.
 */
#include "whatsapp/models/custom_date_time_mapper.h"

#include <QTimeZone>
#include <cstdint>
#include <string>

#include "core/chat_model/custom_date_time_mapper.h"
#include "core/errors.h"

namespace lumra::whatsapp {
namespace {

// The ECMAScript time value range, in seconds: +-100,000,000 days around the epoch.
constexpr std::int64_t kMaxSecondsFromEpoch = 8'640'000'000'000;

QDateTime decodeSeconds(const nlohmann::json& value) {
  // An unsigned value is compared as unsigned, because converting first could wrap: 2^64-1 would
  // become -1 and pass. Negative seconds, before the epoch, are valid.
  const bool inRange = value.is_number_unsigned()
                           ? value.get<std::uint64_t>() <= std::uint64_t{kMaxSecondsFromEpoch}
                           : value.get<std::int64_t>() >= -kMaxSecondsFromEpoch &&
                                 value.get<std::int64_t>() <= kMaxSecondsFromEpoch;
  if (!inRange) throw core::RangeError("Seconds out of range: " + value.dump());
  return QDateTime::fromSecsSinceEpoch(value.get<std::int64_t>(), Qt::LocalTime);
}

QDateTime decodeText(const QString& text) {
  if (auto parsed = core::CustomDateTimeMapper::parseIso8601(text)) return *parsed;

  // "2024-05-01 10:30.5" is reduced to "2024-05-01 10:30".
  const QString beforeDot = text.section(u'.', 0, 0);
  QDateTime withMinutes = QDateTime::fromString(beforeDot, QStringLiteral("yyyy-MM-dd HH:mm"));
  if (withMinutes.isValid()) {
    // Keeps the clock reading and changes only its zone: 10:30 becomes 10:30 UTC, which is then
    // 12:30 local time at UTC+2.
    withMinutes.setTimeZone(QTimeZone::utc());
    return withMinutes.toLocalTime();
  }
  const QDate day = QDate::fromString(beforeDot, QStringLiteral("yyyy-MM-dd"));
  if (!day.isValid())
    throw core::FormatError("Invalid date format: \"" + text.toStdString() + "\"");
  // Left in UTC, since local time west of it would show the previous day.
  return day.startOfDay(Qt::UTC);
}

}  // namespace

QDateTime CustomDateTimeMapper::decode(const nlohmann::json& value) {
  if (value.is_string()) return decodeText(QString::fromStdString(value.get<std::string>()));
  // Fractional numbers, even 1.0, are not integers here and end in the TypeError.
  if (value.is_number_integer()) return decodeSeconds(value);
  throw core::TypeError("CustomDateTimeMapper - decode: value is not a String");
}

}  // namespace lumra::whatsapp
