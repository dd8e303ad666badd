#include "imessage/models/date_time_hook.h"

#include <cmath>

namespace lumra::imessage {

namespace {

std::int64_t floorDiv(std::int64_t value, std::int64_t divisor) {
  const auto quotient = value / divisor;
  return (value % divisor != 0 && (value < 0) != (divisor < 0)) ? quotient - 1 : quotient;
}

}  // namespace

std::optional<QDateTime> DateTimeHook::beforeDecode(const RowValue& value) {
  std::int64_t ms = 0;
  if (auto integer = std::get_if<std::int64_t>(&value)) {
    if (*integer == 0) return std::nullopt;
    ms = floorDiv(*integer, 1'000'000);
  } else if (auto real = std::get_if<double>(&value)) {
    if (*real == 0 || !std::isfinite(*real)) return std::nullopt;
    ms = static_cast<std::int64_t>(std::floor(*real / 1'000'000));
  } else {
    return std::nullopt;
  }
  return QDateTime::fromMSecsSinceEpoch(ms + kEpochOffsetMs);
}

std::int64_t DateTimeHook::afterEncode(const QDateTime& time) {
  return time.toMSecsSinceEpoch() * 1'000'000 - kEpochOffsetMs * 1'000'000;
}

std::optional<std::int64_t> DateTimeHook::afterEncode(const std::optional<QDateTime>& time) {
  if (!time || !time->isValid()) return std::nullopt;
  return afterEncode(*time);
}

}  // namespace lumra::imessage
