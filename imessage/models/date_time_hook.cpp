#include "imessage/models/date_time_hook.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace lumra::imessage {

namespace {

constexpr std::int64_t kNsPerMs = 1'000'000;
// Nanoseconds since 2001 fit in 64 bits for about 292 years either side of it; dates beyond that
// span (a corrupt row, a date far in the future) are clamped to its ends.
constexpr auto kMinNs = std::numeric_limits<std::int64_t>::min();
constexpr auto kMaxNs = std::numeric_limits<std::int64_t>::max();
constexpr auto kMinMs = kMinNs / kNsPerMs;
constexpr auto kMaxMs = kMaxNs / kNsPerMs;

std::int64_t clampedNs(double ns) {
  // The limits as doubles are -2^63 and 2^63, so every value strictly between them converts.
  if (ns <= static_cast<double>(kMinNs)) return kMinNs;
  if (ns >= static_cast<double>(kMaxNs)) return kMaxNs;
  return static_cast<std::int64_t>(ns);
}

std::int64_t floorDiv(std::int64_t value, std::int64_t divisor) {
  const auto quotient = value / divisor;
  return (value % divisor != 0 && (value < 0) != (divisor < 0)) ? quotient - 1 : quotient;
}

}  // namespace

std::optional<QDateTime> DateTimeHook::beforeDecode(const RowValue& value) {
  std::int64_t ns = 0;
  if (auto integer = std::get_if<std::int64_t>(&value)) {
    if (*integer == 0) return std::nullopt;
    ns = *integer;
  } else if (auto real = std::get_if<double>(&value)) {
    if (*real == 0 || !std::isfinite(*real)) return std::nullopt;
    ns = clampedNs(std::floor(*real));
  } else {
    return std::nullopt;
  }
  return QDateTime::fromMSecsSinceEpoch(floorDiv(ns, kNsPerMs) + kEpochOffsetMs);
}

std::int64_t DateTimeHook::afterEncode(const QDateTime& time) {
  const auto ms = std::clamp<std::int64_t>(time.toMSecsSinceEpoch(), kMinMs + kEpochOffsetMs,
                                           kMaxMs + kEpochOffsetMs);
  return (ms - kEpochOffsetMs) * kNsPerMs;
}

std::optional<std::int64_t> DateTimeHook::afterEncode(const std::optional<QDateTime>& time) {
  if (!time || !time->isValid()) return std::nullopt;
  return afterEncode(*time);
}

}  // namespace lumra::imessage
