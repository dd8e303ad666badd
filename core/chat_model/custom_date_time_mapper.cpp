/*
 * Converts between JSON values and local date-times. decode() passes integers to a range check and
 * texts to decodeText(), which tries ISO 8601 first and then two plainer formats. parseIso8601()
 * answers with nothing instead of throwing, so that decodeText() can go on to the next format.
 */
#include "core/chat_model/custom_date_time_mapper.h"

#include <QRegularExpression>
#include <cstdint>
#include <optional>

#include "core/errors.h"

namespace lumra::core {
namespace {

// The ECMAScript time value range: +-100,000,000 days around the epoch.
constexpr qint64 kMaxMillisecondsFromEpoch = 8'640'000'000'000'000;

}  // namespace

// Calendar date, optional time with seconds and fraction, optional zone ("Z" or an offset).
std::optional<QDateTime> CustomDateTimeMapper::parseIso8601(const QString& text) {
  // Groups 1 to 3 are the date, 4 to 6 the time, 7 the fraction, 8 the whole zone, and 9 to 11 the
  // offset's sign, hours and minutes.
  static const QRegularExpression pattern(
      QStringLiteral(R"(^([+-]?\d{4,6})-?(\d\d)-?(\d\d)(?:[ T](\d\d)(?::?(\d\d)(?::?(\d\d))"
                     R"((?:[.,](\d+))?)?)?( ?[zZ]| ?([-+])(\d\d)(?::?(\d\d))?)?)?$)"));
  const auto match = pattern.match(text);
  if (!match.hasMatch()) return std::nullopt;
  // A group that took no part captures an empty text, which converts to 0, so a bare date gets the
  // time 00:00.
  const auto number = [&](int group) { return match.captured(group).toInt(); };

  const QDate date(number(1), number(2), number(3));
  const QString fraction = match.captured(7);
  // Cuts to milliseconds without rounding: "5" becomes 500 and "123987" becomes 123.
  const int milliseconds = fraction.isEmpty() ? 0 : fraction.left(3).leftJustified(3, u'0').toInt();
  const QTime time(number(4), number(5), number(6), milliseconds);
  // The pattern only counts digits; a month of 13 or an hour of 24 is refused here.
  if (!date.isValid() || !time.isValid()) return std::nullopt;

  if (match.captured(8).isEmpty()) return QDateTime(date, time, Qt::LocalTime);
  const int sign = match.captured(9) == u"-" ? -1 : 1;
  // "+02:30" gives 9000 seconds and "-02:30" gives -9000; "Z" leaves groups 10 and 11 empty and
  // gives 0.
  const int offsetSeconds = sign * (number(10) * 3600 + number(11) * 60);
  return QDateTime(date, time, Qt::OffsetFromUTC, offsetSeconds).toLocalTime();
}

namespace {

QDateTime decodeText(const QString& text) {
  if (auto parsed = CustomDateTimeMapper::parseIso8601(text)) return *parsed;

  // Lets "2024-03-05 10:20.7" through as 10:20; the ISO pattern refuses it because a fraction
  // there needs seconds before it.
  const QString beforeDot = text.section(u'.', 0, 0);
  const QDateTime withMinutes =
      QDateTime::fromString(beforeDot, QStringLiteral("yyyy-MM-dd HH:mm"));
  if (withMinutes.isValid()) return withMinutes;

  const QDate day = QDate::fromString(beforeDot, QStringLiteral("yyyy-MM-dd"));
  if (!day.isValid()) throw FormatError("Invalid date format: \"" + text.toStdString() + "\"");
  // Gives the first valid moment of the day where a clock change skips midnight.
  return day.startOfDay();
}

QDateTime decodeMilliseconds(const nlohmann::json& value) {
  // Unsigned numbers are compared as unsigned, because 18446744073709551615 read as signed would
  // be -1 and pass the check.
  const bool inRange = value.is_number_unsigned()
                           ? value.get<std::uint64_t>() <= std::uint64_t{kMaxMillisecondsFromEpoch}
                           : value.get<std::int64_t>() >= -kMaxMillisecondsFromEpoch &&
                                 value.get<std::int64_t>() <= kMaxMillisecondsFromEpoch;
  if (!inRange) throw RangeError("Milliseconds out of range: " + value.dump());
  return QDateTime::fromMSecsSinceEpoch(value.get<std::int64_t>(), Qt::LocalTime);
}

}  // namespace

QDateTime CustomDateTimeMapper::decode(const nlohmann::json& value) {
  if (value.is_string()) return decodeText(QString::fromStdString(value.get<std::string>()));
  if (value.is_number_integer()) return decodeMilliseconds(value);
  throw TypeError("CustomDateTimeMapper - decode: value is not a String");
}

QString CustomDateTimeMapper::encode(const QDateTime& date) {
  // Converted to local time first, because the text carries no zone and parseIso8601() reads such
  // a text as local time.
  return date.toLocalTime().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz"));
}

}  // namespace lumra::core
