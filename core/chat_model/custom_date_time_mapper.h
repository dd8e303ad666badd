#pragma once

#include <QDateTime>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

namespace lumra::core {

// How every mapped record reads and writes dates.
class CustomDateTimeMapper {
 public:
  // A text in ISO 8601, else "yyyy-MM-dd HH:mm" (of the part before the first "."), else
  // "yyyy-MM-dd" (local midnight); an integer as milliseconds since the epoch. Always returns
  // local time. FormatError for an unreadable text, RangeError for an integer beyond the
  // representable dates, TypeError for anything else.
  static QDateTime decode(const nlohmann::json& value);

  // Local time in ISO 8601 without a zone designator ("2024-03-05T10:20:30.000").
  static QString encode(const QDateTime& date);

  // An ISO 8601 date with optional time and zone designator, in local time; none when the text
  // is not one.
  static std::optional<QDateTime> parseIso8601(const QString& text);
};

}  // namespace lumra::core
