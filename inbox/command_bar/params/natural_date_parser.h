#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

namespace lumra::inbox {

// Reads the first date or time that casual English text names, relative to `reference` (local
// time), always forward: a weekday, a month and day or a time alone mean their next occurrence.
// Understands today, tonight, tomorrow; weekdays with "this" or "next"; "in N minutes/hours/
// days/weeks"; month-day dates ("jan 5", "5 january 2027"); times ("9pm", "9:30 pm", "21:30",
// "at 10", noon, midnight); and a date with a time in either order ("friday 9am",
// "next monday at 10", "jan 5 9:30 am"). A date without a time is at noon, except today and
// tomorrow, which keep the reference's time, and tonight (22:00). Nothing when no date is named.
std::optional<QDateTime> parseNaturalDate(const QString& text, const QDateTime& reference);

}  // namespace lumra::inbox
