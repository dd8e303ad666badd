#include "inbox/command_bar/params/natural_date_parser.h"

#include <QRegularExpression>
#include <QStringList>

namespace lumra::inbox {

namespace {

using Match = QRegularExpressionMatch;

const QStringList kWeekdays = {"mon", "tue", "wed", "thu", "fri", "sat", "sun"};
const QStringList kMonths = {"jan", "feb", "mar", "apr", "may", "jun",
                             "jul", "aug", "sep", "oct", "nov", "dec"};

constexpr char kWeekdayPattern[] =
    "(monday|mon|tuesday|tues|tue|wednesday|wed|thursday|thurs|thu|friday|fri|saturday|sat|"
    "sunday|sun)";
constexpr char kMonthPattern[] =
    "(january|jan|february|feb|march|mar|april|apr|may|june|jun|july|jul|august|aug|"
    "september|sept|sep|october|oct|november|nov|december|dec)\\.?";

QRegularExpression pattern(const QString& text) {
  return QRegularExpression(text, QRegularExpression::CaseInsensitiveOption);
}

// Days from `from` to the weekday (1 = Monday ... 7 = Sunday); "next" names the weekday of the
// following week, from a weekend the next one ahead.
int daysToWeekday(const QDate& from, int weekday, bool next) {
  const int today = from.dayOfWeek();
  const int forward = (weekday - today + 7) % 7;
  if (!next) return forward;
  if (today == 7) return weekday == 7 ? 7 : weekday;
  if (today == 6) return weekday == 6 ? 7 : weekday == 7 ? 8 : weekday + 1;
  if (weekday < today && weekday != 7) return forward;
  return forward + 7;
}

struct DatePart {
  enum class Kind { today, tonight, tomorrow, weekday, monthDay } kind;
  QDate date;
  bool hasYear = false;
  bool hasModifier = false;
  qsizetype start = 0;
  qsizetype length = 0;
};

std::optional<DatePart> findDate(const QString& text, const QDate& today) {
  std::optional<DatePart> first;
  const auto consider = [&](const DatePart& part) {
    if (!first || part.start < first->start) first = part;
  };
  if (const Match m = pattern("\\b(today|tonight|tomorrow|tmrw?)\\b").match(text); m.hasMatch()) {
    const auto word = m.captured(1).toLower();
    const auto kind = word == "today"     ? DatePart::Kind::today
                      : word == "tonight" ? DatePart::Kind::tonight
                                          : DatePart::Kind::tomorrow;
    consider({kind, kind == DatePart::Kind::tomorrow ? today.addDays(1) : today, false, false,
              m.capturedStart(), m.capturedLength()});
  }
  if (const Match m = pattern(QStringLiteral("\\b(?:(this|next)\\s+)?") + kWeekdayPattern + "\\b")
                          .match(text);
      m.hasMatch()) {
    const int weekday = kWeekdays.indexOf(m.captured(2).left(3).toLower()) + 1;
    const bool next = m.captured(1).compare("next", Qt::CaseInsensitive) == 0;
    consider({DatePart::Kind::weekday, today.addDays(daysToWeekday(today, weekday, next)), false,
              m.hasCaptured(1), m.capturedStart(), m.capturedLength()});
  }
  const auto monthDay = [&](const Match& m, int monthGroup, int dayGroup, int yearGroup) {
    if (!m.hasMatch()) return;
    const int month = kMonths.indexOf(m.captured(monthGroup).left(3).toLower()) + 1;
    const bool hasYear = m.hasCaptured(yearGroup);
    const int year = hasYear ? m.captured(yearGroup).toInt() : today.year();
    const QDate date(year, month, m.captured(dayGroup).toInt());
    if (date.isValid())
      consider({DatePart::Kind::monthDay, date, hasYear, false, m.capturedStart(),
                m.capturedLength()});
  };
  monthDay(pattern(QStringLiteral("\\b") + kMonthPattern +
                   "\\s+(\\d{1,2})(?:st|nd|rd|th)?\\b(?:,?\\s+(\\d{4})\\b)?")
               .match(text),
           1, 2, 3);
  monthDay(pattern(QStringLiteral("\\b(\\d{1,2})(?:st|nd|rd|th)?\\s+(?:of\\s+)?") + kMonthPattern +
                   "(?:,?\\s+(\\d{4})\\b)?")
               .match(text),
           2, 1, 3);
  return first;
}

// A time named in `text`: with a meridiem, with minutes, after "at", or noon and midnight.
std::optional<QTime> findTime(const QString& text) {
  const auto meridiem = [](int hour, const QString& mark) -> std::optional<int> {
    if (hour < 1 || hour > 12) return std::nullopt;
    const bool pm = mark.startsWith('p', Qt::CaseInsensitive);
    return hour % 12 + (pm ? 12 : 0);
  };
  if (const Match m = pattern("\\b(\\d{1,2}):(\\d{2})\\s*(a|p|am|pm|a\\.m\\.|p\\.m\\.)(?=\\W|$)")
                          .match(text);
      m.hasMatch()) {
    const auto hour = meridiem(m.captured(1).toInt(), m.captured(3));
    const int minute = m.captured(2).toInt();
    if (hour && minute < 60) return QTime(*hour, minute);
  }
  if (const Match m = pattern("\\b(\\d{1,2})\\s*(am|pm|a\\.m\\.|p\\.m\\.)(?=\\W|$)").match(text);
      m.hasMatch()) {
    if (const auto hour = meridiem(m.captured(1).toInt(), m.captured(2))) return QTime(*hour, 0);
  }
  if (const Match m = pattern("\\b(\\d{1,2}):(\\d{2})\\b").match(text); m.hasMatch()) {
    const int hour = m.captured(1).toInt();
    const int minute = m.captured(2).toInt();
    if (hour < 24 && minute < 60) return QTime(hour, minute);
  }
  if (const Match m = pattern("\\bat\\s+(\\d{1,2})\\b(?!\\s*(?:st|nd|rd|th)\\b)").match(text);
      m.hasMatch()) {
    if (const int hour = m.captured(1).toInt(); hour < 24) return QTime(hour, 0);
  }
  if (const Match m = pattern("\\b(noon|midnight)\\b").match(text); m.hasMatch())
    return m.captured(1).compare("noon", Qt::CaseInsensitive) == 0 ? QTime(12, 0) : QTime(0, 0);
  return std::nullopt;
}

std::optional<QDateTime> findRelative(const QString& text, const QDateTime& reference) {
  const Match m = pattern("\\bin\\s+(\\d+|an?|one)\\s+(minutes?|mins?|hours?|hrs?|days?|weeks?)\\b")
                      .match(text);
  if (!m.hasMatch()) return std::nullopt;
  const auto count = m.captured(1).toLower();
  const qint64 n = count.front().isDigit() ? count.toLongLong() : 1;
  const auto unit = m.captured(2).toLower();
  if (unit.startsWith("min")) return reference.addSecs(n * 60);
  if (unit.startsWith('h')) return reference.addSecs(n * 3600);
  if (unit.startsWith('d')) return reference.addDays(n);
  return reference.addDays(n * 7);
}

}  // namespace

std::optional<QDateTime> parseNaturalDate(const QString& text, const QDateTime& reference) {
  if (auto relative = findRelative(text, reference)) return relative;

  const auto date = findDate(text, reference.date());
  QString rest = text;
  if (date) rest.replace(date->start, date->length, QStringLiteral(" "));
  const auto time = findTime(rest);
  if (!date && !time) return std::nullopt;

  if (!date) {
    QDateTime result(reference.date(), *time);
    if (result < reference) result = result.addDays(1);
    return result;
  }
  QTime at = time.value_or(QTime(12, 0));
  if (!time && date->kind == DatePart::Kind::tonight) at = QTime(22, 0);
  if (!time && (date->kind == DatePart::Kind::today || date->kind == DatePart::Kind::tomorrow))
    at = reference.time();
  QDateTime result(date->date, at);
  if (result < reference) {
    if (date->kind == DatePart::Kind::weekday && !date->hasModifier) result = result.addDays(7);
    if (date->kind == DatePart::Kind::monthDay && !date->hasYear) result = result.addYears(1);
  }
  return result;
}

}  // namespace lumra::inbox
