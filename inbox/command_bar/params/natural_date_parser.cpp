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
  const auto numeric = [&](const Match& m, int monthGroup, int dayGroup, int yearGroup) {
    if (!m.hasMatch()) return;
    const bool hasYear = m.hasCaptured(yearGroup);
    int year = hasYear ? m.captured(yearGroup).toInt() : today.year();
    if (hasYear && m.capturedLength(yearGroup) == 2) year += 2000;
    const QDate date(year, m.captured(monthGroup).toInt(), m.captured(dayGroup).toInt());
    if (date.isValid())
      consider(
          {DatePart::Kind::monthDay, date, hasYear, false, m.capturedStart(), m.capturedLength()});
  };
  numeric(pattern("\\b(\\d{4})-(\\d{1,2})-(\\d{1,2})\\b").match(text), 2, 3, 1);
  // Month first: 1/5 is the fifth of January.
  numeric(pattern("\\b(\\d{1,2})/(\\d{1,2})(?:/(\\d{4}|\\d{2}))?\\b").match(text), 1, 2, 3);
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

struct TimePart {
  QTime time;
  bool hasMeridiem = false;
};

// A time named in `text`: with a meridiem, with minutes, after "at", or noon and midnight.
std::optional<TimePart> findTime(const QString& text) {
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
    if (hour && minute < 60) return TimePart{QTime(*hour, minute), true};
  }
  if (const Match m = pattern("\\b(\\d{1,2})\\s*(am|pm|a\\.m\\.|p\\.m\\.)(?=\\W|$)").match(text);
      m.hasMatch()) {
    if (const auto hour = meridiem(m.captured(1).toInt(), m.captured(2)))
      return TimePart{QTime(*hour, 0), true};
  }
  if (const Match m = pattern("\\b(\\d{1,2}):(\\d{2})\\b").match(text); m.hasMatch()) {
    const int hour = m.captured(1).toInt();
    const int minute = m.captured(2).toInt();
    if (hour < 24 && minute < 60) return TimePart{QTime(hour, minute)};
  }
  if (const Match m = pattern("\\bat\\s+(\\d{1,2})\\b(?!\\s*(?:st|nd|rd|th)\\b)").match(text);
      m.hasMatch()) {
    if (const int hour = m.captured(1).toInt(); hour < 24) return TimePart{QTime(hour, 0)};
  }
  if (const Match m = pattern("\\b(noon|midnight)\\b").match(text); m.hasMatch()) {
    const bool noon = m.captured(1).compare("noon", Qt::CaseInsensitive) == 0;
    return TimePart{noon ? QTime(12, 0) : QTime(0, 0), true};
  }
  return std::nullopt;
}

struct PartOfDay {
  QTime at;
  bool afterNoon = false;  // "at 9" then means 21:00
};

std::optional<PartOfDay> findPartOfDay(const QString& text) {
  const Match m = pattern("\\b(morning|afternoon|evening|night|tonight)\\b").match(text);
  if (!m.hasMatch()) return std::nullopt;
  const auto word = m.captured(1).toLower();
  if (word == "morning") return PartOfDay{QTime(6, 0)};
  if (word == "afternoon") return PartOfDay{QTime(15, 0), true};
  if (word == "evening") return PartOfDay{QTime(20, 0), true};
  return PartOfDay{QTime(22, 0), true};
}

QDateTime addUnits(const QDateTime& reference, qint64 count, const QString& unit) {
  if (unit.startsWith("mi")) return reference.addSecs(count * 60);
  if (unit.startsWith('h')) return reference.addSecs(count * 3600);
  if (unit.startsWith('d')) return reference.addDays(count);
  if (unit.startsWith('w')) return reference.addDays(count * 7);
  if (unit.startsWith("mo")) return reference.addMonths(static_cast<int>(count));
  return reference.addYears(static_cast<int>(count));
}

// "in 2 hours", "3 days from now", "2 hours later", "next week".
std::optional<QDateTime> findRelative(const QString& text, const QDateTime& reference) {
  static const QString count = QStringLiteral("(\\d+|an?|one)\\s+");
  static const QString unit =
      QStringLiteral("(minutes?|mins?|hours?|hrs?|days?|weeks?|months?|years?)\\b");
  Match m = pattern("\\bin\\s+" + count + unit).match(text);
  if (!m.hasMatch()) m = pattern("\\b" + count + unit + "\\s+(?:from\\s+now|later)\\b").match(text);
  if (m.hasMatch()) {
    const auto n = m.captured(1).toLower();
    return addUnits(reference, n.front().isDigit() ? n.toLongLong() : 1, m.captured(2).toLower());
  }
  if (const Match next = pattern("\\bnext\\s+(week|month|year)\\b").match(text); next.hasMatch())
    return addUnits(reference, 1, next.captured(1).toLower());
  return std::nullopt;
}

}  // namespace

std::optional<QDateTime> parseNaturalDate(const QString& text, const QDateTime& reference) {
  if (auto relative = findRelative(text, reference)) return relative;

  const auto date = findDate(text, reference.date());
  QString rest = text;
  if (date) rest.replace(date->start, date->length, QStringLiteral(" "));
  auto time = findTime(rest);
  const auto partOfDay = findPartOfDay(text);
  if (time && partOfDay && partOfDay->afterNoon && !time->hasMeridiem && time->time.hour() < 12)
    time->time = time->time.addSecs(12 * 3600);
  if (!date && !time && !partOfDay) return std::nullopt;

  if (!date) {
    QDateTime result(reference.date(), time ? time->time : partOfDay->at);
    if (result < reference) result = result.addDays(1);
    return result;
  }
  QTime at = QTime(12, 0);
  if (time) {
    at = time->time;
  } else if (partOfDay) {
    at = partOfDay->at;
  } else if (date->kind == DatePart::Kind::today || date->kind == DatePart::Kind::tomorrow) {
    at = reference.time();
  }
  QDateTime result(date->date, at);
  if (result < reference) {
    if (date->kind == DatePart::Kind::weekday && !date->hasModifier) result = result.addDays(7);
    if (date->kind == DatePart::Kind::monthDay && !date->hasYear) result = result.addYears(1);
  }
  return result;
}

}  // namespace lumra::inbox
