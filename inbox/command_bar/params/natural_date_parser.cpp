#include "inbox/command_bar/params/natural_date_parser.h"

#include <QRegularExpression>
#include <QStringList>

namespace lumra::inbox {

namespace {

using Match = QRegularExpressionMatch;

const QStringList kWeekdays = {"mon", "tue", "wed", "thu", "fri", "sat", "sun"};
const QStringList kMonths = {"jan", "feb", "mar", "apr", "may", "jun",
                             "jul", "aug", "sep", "oct", "nov", "dec"};
const QStringList kNumberWords = {"one",   "two",   "three", "four", "five",   "six",
                                  "seven", "eight", "nine",  "ten",  "eleven", "twelve"};

const QString kWeekdayNames = QStringLiteral(
    "monday|mon|tuesday|tues|tue|wednesday|weds|wed|thursday|thurs|thur|thu|friday|fri|saturday|"
    "sat|sunday|sun");
const QString kMonthNamesButMay = QStringLiteral(
    "january|jan|february|feb|march|mar|april|apr|june|jun|july|jul|august|aug|september|sept|"
    "sep|october|oct|november|nov|december|dec");
const QString kWeekdayPattern = '(' + kWeekdayNames + ')';
const QString kMonthPattern = "(may|" + kMonthNamesButMay + ")\\.?";

QRegularExpression pattern(const QString& text) {
  return QRegularExpression(text, QRegularExpression::CaseInsensitiveOption);
}

int weekdayOf(const QString& name) {
  return kWeekdays.indexOf(name.left(3).toLower()) + 1;
}

// The text with what the parser has read blanked out, so that later patterns see only the
// rest, and the phrase can tell whether it read all its date and time words.
class Phrase {
 public:
  explicit Phrase(const QString& text) : _rest(text) {}

  Match match(const QString& regex) const { return pattern(regex).match(_rest); }
  void take(qsizetype start, qsizetype length) {
    _rest.replace(start, length, QString(length, QLatin1Char(' ')));
  }
  void take(const Match& m) { take(m.capturedStart(), m.capturedLength()); }

  // A word left that names a date, a time or a number: the phrase says more than was read,
  // and any moment made of the rest would be a guess. "may" is more often the verb.
  bool hasUnreadDateWords() const {
    static const auto words = pattern(
        QStringLiteral("\\d|\\b(today|tonight|tomorrow|tmrw?|yesterday|next|last|ago|weekend|"
                       "morning|afternoon|evening|night|noon|midnight|am|pm|a\\.m|p\\.m|half|"
                       "seconds?|secs?|minutes?|mins?|hours?|hrs?|days?|weeks?|months?|years?|") +
        kWeekdayNames + '|' + kMonthNamesButMay + '|' + kNumberWords.join('|') + ")\\b");
    return words.match(_rest).hasMatch();
  }

 private:
  QString _rest;
};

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
  // `sameTime` keeps the reference's time of day when no time is named; a `dayOfMonth` moves
  // on to the next month that has the day still ahead.
  enum class Kind { today, tonight, sameTime, weekday, monthDay, dayOfMonth } kind;
  QDate date;
  // The date is as named: no moving forward a week or a year.
  bool fixed = false;
  int dayOfMonth = 0;
  qsizetype start = 0;
  qsizetype length = 0;
};

std::optional<DatePart> findDate(const Phrase& phrase, const QDate& today) {
  std::optional<DatePart> first;
  const auto consider = [&](const Match& m, DatePart part) {
    part.start = m.capturedStart();
    part.length = m.capturedLength();
    if (!first || part.start < first->start ||
        (part.start == first->start && part.length > first->length))
      first = part;
  };
  if (const Match m = phrase.match("\\b(today|tonight|tomorrow|tmrw?)\\b"); m.hasMatch()) {
    const auto word = m.captured(1).toLower();
    if (word == "today")
      consider(m, {DatePart::Kind::today, today});
    else if (word == "tonight")
      consider(m, {DatePart::Kind::tonight, today});
    else
      consider(m, {DatePart::Kind::sameTime, today.addDays(1)});
  }
  if (const Match m = phrase.match("\\b(?:the\\s+)?day\\s+after\\s+(?:tomorrow|tmrw?)\\b");
      m.hasMatch())
    consider(m, {DatePart::Kind::sameTime, today.addDays(2)});
  if (const Match m =
          phrase.match(QStringLiteral("\\b(?:(this|next)\\s+)?") + kWeekdayPattern + "\\b");
      m.hasMatch()) {
    const bool next = m.captured(1).compare("next", Qt::CaseInsensitive) == 0;
    consider(
        m, {DatePart::Kind::weekday,
            today.addDays(daysToWeekday(today, weekdayOf(m.captured(2)), next)), m.hasCaptured(1)});
  }
  // The weekday of the week after this one, weeks starting on Monday.
  if (const Match m =
          phrase.match(QStringLiteral("\\bnext\\s+week\\s+(?:on\\s+)?") + kWeekdayPattern +
                       "\\b|\\b" + kWeekdayPattern + "\\s+(?:of\\s+)?next\\s+week\\b");
      m.hasMatch()) {
    const int weekday = weekdayOf(m.hasCaptured(1) ? m.captured(1) : m.captured(2));
    consider(m,
             {DatePart::Kind::weekday, today.addDays(8 - today.dayOfWeek() + weekday - 1), true});
  }
  const auto monthDay = [&](const Match& m, int monthGroup, int dayGroup, int yearGroup) {
    if (!m.hasMatch()) return;
    const int month = kMonths.indexOf(m.captured(monthGroup).left(3).toLower()) + 1;
    const bool hasYear = m.hasCaptured(yearGroup);
    const int year = hasYear ? m.captured(yearGroup).toInt() : today.year();
    const QDate date(year, month, m.captured(dayGroup).toInt());
    if (date.isValid()) consider(m, {DatePart::Kind::monthDay, date, hasYear});
  };
  const auto numeric = [&](const Match& m, int monthGroup, int dayGroup, int yearGroup) {
    if (!m.hasMatch()) return;
    const bool hasYear = m.hasCaptured(yearGroup);
    int year = hasYear ? m.captured(yearGroup).toInt() : today.year();
    if (hasYear && m.capturedLength(yearGroup) == 2) year += 2000;
    const QDate date(year, m.captured(monthGroup).toInt(), m.captured(dayGroup).toInt());
    if (date.isValid()) consider(m, {DatePart::Kind::monthDay, date, hasYear});
  };
  numeric(phrase.match("\\b(\\d{4})-(\\d{1,2})-(\\d{1,2})\\b"), 2, 3, 1);
  // Month first: 1/5 is the fifth of January.
  numeric(phrase.match("\\b(\\d{1,2})/(\\d{1,2})(?:/(\\d{4}|\\d{2}))?\\b"), 1, 2, 3);
  monthDay(phrase.match(QStringLiteral("\\b") + kMonthPattern +
                        "\\s+(?:the\\s+)?(\\d{1,2})(?:st|nd|rd|th)?\\b(?:,?\\s+(\\d{4})\\b)?"),
           1, 2, 3);
  monthDay(phrase.match(QStringLiteral("\\b(?:the\\s+)?(\\d{1,2})(?:st|nd|rd|th)?\\s+(?:of\\s+)?") +
                        kMonthPattern + "(?:,?\\s+(\\d{4})\\b)?"),
           2, 1, 3);
  if (const Match m = phrase.match("\\b(?:on\\s+)?the\\s+(\\d{1,2})(?:st|nd|rd|th)\\b");
      m.hasMatch()) {
    const int day = m.captured(1).toInt();
    if (day >= 1 && day <= 31) consider(m, {DatePart::Kind::dayOfMonth, today, false, day});
  }
  return first;
}

struct TimePart {
  QTime time;
  // Without a meridiem: after a part of the day past noon it is in the evening.
  bool bare = false;
};

// A time named in the phrase: with a meridiem, with minutes, after "at", an hour "in the
// morning" (afternoon, evening), or noon and midnight.
std::optional<TimePart> findTime(Phrase& phrase) {
  const auto meridiem = [](int hour, bool pm) -> std::optional<int> {
    if (hour < 1 || hour > 12) return std::nullopt;
    return hour % 12 + (pm ? 12 : 0);
  };
  const auto isPm = [](const QString& mark) { return mark.startsWith('p', Qt::CaseInsensitive); };
  const auto read = [&phrase](const Match& m, std::optional<int> hour, int minute,
                              bool bare = false) -> std::optional<TimePart> {
    if (!hour || *hour >= 24 || minute >= 60) return std::nullopt;
    phrase.take(m);
    return TimePart{QTime(*hour, minute), bare};
  };
  if (const Match m = phrase.match("\\b(\\d{1,2})(?::(\\d{2}))?\\s+in\\s+the\\s+(morning|"
                                   "afternoon|evening)\\b");
      m.hasMatch()) {
    const bool morning = m.captured(3).compare("morning", Qt::CaseInsensitive) == 0;
    return read(m, meridiem(m.captured(1).toInt(), !morning), m.captured(2).toInt());
  }
  if (const Match m =
          phrase.match("\\b(\\d{1,2}):(\\d{2})\\s*(a|p|am|pm|a\\.m\\.|p\\.m\\.)(?=\\W|$)");
      m.hasMatch())
    return read(m, meridiem(m.captured(1).toInt(), isPm(m.captured(3))), m.captured(2).toInt());
  if (const Match m = phrase.match("\\b(\\d{1,2})\\s*(am|pm|a\\.m\\.|p\\.m\\.)(?=\\W|$)");
      m.hasMatch())
    return read(m, meridiem(m.captured(1).toInt(), isPm(m.captured(2))), 0);
  if (const Match m = phrase.match("\\b(\\d{1,2}):(\\d{2})\\b"); m.hasMatch())
    return read(m, m.captured(1).toInt(), m.captured(2).toInt(), true);
  if (const Match m = phrase.match("\\bat\\s+(\\d{1,2})\\b(?!\\s*(?:st|nd|rd|th)\\b)");
      m.hasMatch())
    return read(m, m.captured(1).toInt(), 0, true);
  if (const Match m = phrase.match("\\b(noon|midnight)\\b"); m.hasMatch())
    return read(m, m.captured(1).compare("noon", Qt::CaseInsensitive) == 0 ? 12 : 0, 0);
  return std::nullopt;
}

struct PartOfDay {
  QTime at;
  bool afterNoon = false;
};

const PartOfDay kNight{QTime(22, 0), true};

std::optional<PartOfDay> findPartOfDay(Phrase& phrase) {
  const Match m = phrase.match("\\b(morning|afternoon|evening|night)\\b");
  if (!m.hasMatch()) return std::nullopt;
  phrase.take(m);
  const auto word = m.captured(1).toLower();
  if (word == "morning") return PartOfDay{QTime(6, 0)};
  if (word == "afternoon") return PartOfDay{QTime(15, 0), true};
  if (word == "evening") return PartOfDay{QTime(20, 0), true};
  return kNight;
}

// A span ahead, with whether it counts in days or longer (a time of day may then be named).
struct Span {
  QDateTime end;
  bool inDays = false;
};

Span addUnits(const QDateTime& reference, qint64 count, const QString& unit) {
  if (unit.startsWith("mi")) return {reference.addSecs(count * 60)};
  if (unit.startsWith('h')) return {reference.addSecs(count * 3600)};
  if (unit.startsWith('d')) return {reference.addDays(count), true};
  if (unit.startsWith('w')) return {reference.addDays(count * 7), true};
  if (unit.startsWith("mo")) return {reference.addMonths(static_cast<int>(count)), true};
  return {reference.addYears(static_cast<int>(count)), true};
}

// "in 2 hours", "in two days", "in half an hour", "3 days from now", "2 hours later".
std::optional<Span> findSpan(Phrase& phrase, const QDateTime& reference) {
  static const QString count =
      QStringLiteral("(\\d+|an?|") + kNumberWords.join('|') + QStringLiteral(")\\s+");
  static const QString unit =
      QStringLiteral("(minutes?|mins?|hours?|hrs?|days?|weeks?|months?|years?)\\b");
  if (const Match m = phrase.match("\\bin\\s+half\\s+an?\\s+hour\\b"); m.hasMatch()) {
    phrase.take(m);
    return addUnits(reference, 30, "minutes");
  }
  Match m = phrase.match("\\bin\\s+" + count + unit);
  if (!m.hasMatch()) m = phrase.match("\\b" + count + unit + "\\s+(?:from\\s+now|later)\\b");
  if (!m.hasMatch()) return std::nullopt;
  phrase.take(m);
  const auto n = m.captured(1).toLower();
  const qint64 amount = n.front().isDigit() ? n.toLongLong()
                        : n.front() == u'a' ? 1
                                            : kNumberWords.indexOf(n) + 1;
  return addUnits(reference, amount, m.captured(2).toLower());
}

// "next week", "next month", "next year".
std::optional<Span> findNextUnit(Phrase& phrase, const QDateTime& reference) {
  const Match m = phrase.match("\\bnext\\s+(week|month|year)\\b");
  if (!m.hasMatch()) return std::nullopt;
  phrase.take(m);
  return addUnits(reference, 1, m.captured(1).toLower());
}

// The first day of the month from `date`'s on that has the day and is not before `reference`
// at `at`.
std::optional<QDateTime> nextDayOfMonth(int day, const QDate& date, QTime at,
                                        const QDateTime& reference) {
  for (int months = 0; months <= 12; ++months) {
    const QDate month = QDate(date.year(), date.month(), 1).addMonths(months);
    const QDate candidate(month.year(), month.month(), day);
    if (candidate.isValid() && QDateTime(candidate, at) >= reference)
      return QDateTime(candidate, at);
  }
  return std::nullopt;
}

}  // namespace

std::optional<QDateTime> parseNaturalDate(const QString& text, const QDateTime& reference) {
  Phrase phrase(text);
  auto span = findSpan(phrase, reference);
  std::optional<DatePart> date;
  if (!span) {
    date = findDate(phrase, reference.date());
    if (date)
      phrase.take(date->start, date->length);
    else
      span = findNextUnit(phrase, reference);
  }
  // A span in hours or minutes names its moment whole: no time of day is read beside it.
  std::optional<QTime> named;
  if (!span || span->inDays) {
    auto time = findTime(phrase);
    const auto partOfDay =
        date && date->kind == DatePart::Kind::tonight ? kNight : findPartOfDay(phrase);
    if (time && time->bare && partOfDay && partOfDay->afterNoon && time->time.hour() < 12)
      time->time = time->time.addSecs(12 * 3600);
    if (time)
      named = time->time;
    else if (partOfDay)
      named = partOfDay->at;
  }
  if (phrase.hasUnreadDateWords()) return std::nullopt;

  if (span) return named ? QDateTime(span->end.date(), *named) : span->end;
  if (!date) {
    if (!named) return std::nullopt;
    QDateTime result(reference.date(), *named);
    if (result < reference) result = result.addDays(1);
    return result;
  }
  QTime at = QTime(12, 0);
  if (named)
    at = *named;
  else if (date->kind == DatePart::Kind::today || date->kind == DatePart::Kind::sameTime)
    at = reference.time();
  if (date->kind == DatePart::Kind::dayOfMonth)
    return nextDayOfMonth(date->dayOfMonth, reference.date(), at, reference);
  QDateTime result(date->date, at);
  if (result < reference && !date->fixed) {
    if (date->kind == DatePart::Kind::weekday) result = result.addDays(7);
    if (date->kind == DatePart::Kind::monthDay) result = result.addYears(1);
  }
  return result;
}

}  // namespace lumra::inbox
