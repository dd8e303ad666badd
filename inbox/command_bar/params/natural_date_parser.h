#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

namespace lumra::inbox {

// Reads the date or time that casual English text names, relative to `reference` (local
// time), always forward: a weekday, a month and day, a day of the month or a time alone mean
// their next occurrence. Understands today, tonight, tomorrow, the day after tomorrow; weekdays
// with "this" or "next", or in "next week"; spans ahead in digits or words ("in N
// minutes/hours/days/weeks/months/years", "in two hours", "in half an hour", "3 days from now",
// "2 hours later", "next week", "next month"); month-day dates ("jan 5", "5 january 2027",
// month first "1/5", "1/5/2027"), "2027-01-05" and "the 3rd"; times ("9pm", "9:30 pm", "21:30",
// "at 10", "8 in the morning", noon, midnight); parts of the day at fixed hours: morning 6:00,
// afternoon 15:00, evening 20:00, night and tonight 22:00, after which a bare hour is in the
// evening ("tonight at 9" is 21:00); and a date or a span of days with a time in either order
// ("friday 9am", "next monday at 10", "jan 5 9:30 am", "tomorrow morning", "in 2 days at
// 10am"). A date without a time is at noon, except today, tomorrow and the day after, which
// keep the reference's time. A span keeps the reference's time of day. Nothing when no date is
// named, or when a date, time or number word is left unread: the moment would be a guess.
std::optional<QDateTime> parseNaturalDate(const QString& text, const QDateTime& reference);

}  // namespace lumra::inbox
