#pragma once

#include <QDateTime>
#include <cstdint>
#include <optional>

#include "imessage/models/row.h"

namespace lumra::imessage {

// The Messages database counts time in nanoseconds since 2001-01-01 00:00:00 UTC.
struct DateTimeHook {
  static constexpr std::int64_t kEpochOffsetMs = 978'307'200'000;

  // Empty, 0 or not a number (a text, even of digits): none; else the time, to the millisecond.
  static std::optional<QDateTime> beforeDecode(const RowValue& value);
  // Nanoseconds since 2001 of `time`'s whole milliseconds.
  static std::int64_t afterEncode(const QDateTime& time);
  static std::optional<std::int64_t> afterEncode(const std::optional<QDateTime>& time);
};

}  // namespace lumra::imessage
