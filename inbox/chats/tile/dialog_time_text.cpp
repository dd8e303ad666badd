#include "inbox/chats/tile/dialog_time_text.h"

#include <QLocale>

namespace lumra::inbox {

QString dialogTimeText(const std::optional<QDateTime>& time, const QDateTime& now,
                       const core::DatePatterns& patterns) {
  if (!time || !time->isValid()) return {};
  const QLocale english(QLocale::English);
  const QDate day = time->toLocalTime().date();
  const QDate today = now.toLocalTime().date();
  if (day == today) return english.toString(time->toLocalTime(), patterns.time);
  int year = 0, todayYear = 0;
  const int week = day.weekNumber(&year);
  if (week == today.weekNumber(&todayYear) && year == todayYear)
    return english.dayName(day.dayOfWeek(), QLocale::ShortFormat);
  return english.toString(time->toLocalTime(), patterns.shortDate);
}

}  // namespace lumra::inbox
