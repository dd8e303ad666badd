#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

#include "core/scope/date_patterns.h"

namespace lumra::inbox {

// The time at the right of a chat row: the time today, the short weekday within this week
// (weeks as ISO 8601 counts them, from Monday), else the short date; empty without a time.
QString dialogTimeText(const std::optional<QDateTime>& time, const QDateTime& now,
                       const core::DatePatterns& patterns);

}  // namespace lumra::inbox
