/*
 * Turns typed text and the current time into a list of date suggestions. The query is trimmed,
 * rewritten by formatTimeString() and handed to the natural date parser; three fixed suggestions
 * follow whatever the parser finds. The clock is read once per fetch, so all entries of a list are
 * measured from the same moment.
 */
#include "inbox/command_bar/params/date_input_param.h"

#include <QLocale>
#include <QRegularExpression>
#include <chrono>

#include "inbox/command_bar/params/natural_date_parser.h"

namespace lumra::inbox {

namespace {

QDateTime localNow(const core::Clock& clock) {
  using namespace std::chrono;
  // The clock must count from the Unix epoch; the result is in local time, cut to milliseconds.
  return QDateTime::fromMSecsSinceEpoch(
      duration_cast<milliseconds>(clock.now().time_since_epoch()).count());
}
}  // namespace

QString formatTimeString(const QString& text) {
  // Needs at least three digits in a row, so "5pm" stays as it is. In "1130p" the last two digits
  // are the minutes, giving "11:30 p".
  static const QRegularExpression compactTime("(\\d{1,2})(\\d{2})([ap]m?)",
                                              QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression joiningAnd("\\s+and\\s+",
                                             QRegularExpression::CaseInsensitiveOption);
  QString result;
  qsizetype last = 0;
  for (auto it = compactTime.globalMatch(text); it.hasNext();) {
    const auto m = it.next();
    result += text.mid(last, m.capturedStart() - last);
    // Going through toInt() drops a leading zero of the hour; the minutes stay text and keep
    // theirs.
    result += QString::number(m.captured(1).toInt()) + QLatin1Char(':') + m.captured(2) +
              QLatin1Char(' ') + m.captured(3).toLower();
    last = m.capturedEnd();
  }
  result += text.mid(last);
  return result.replace(joiningAnd, QStringLiteral(" "));
}

SuggestionList DateInputParam::suggestionsAt(const QString& query, const QDateTime& now) const {
  const QTime morning(9, 0);
  const auto make = [&](QString label, QDateTime date) {
    return std::make_shared<DateSuggestion>(std::move(label), std::move(date), _is24HourFormat(),
                                            now);
  };
  SuggestionList suggestions;
  const auto text = formatTimeString(query.trimmed());
  // The moment must be strictly ahead: "today" alone parses to now itself and is left out, as is
  // "today 5pm" typed at 18:00.
  if (const auto parsed = parseNaturalDate(text, now); parsed && *parsed > now)
    suggestions.push_back(make(text, *parsed));
  suggestions.push_back(make(QStringLiteral("Two hours from now"), now.addSecs(2 * 3600)));
  suggestions.push_back(make(QStringLiteral("Tomorrow"), QDateTime(now.date().addDays(1), morning)));
  // Goes a week ahead, then back to the locale's first weekday. With weeks starting on Monday,
  // Wednesday the 10th gives the 17th, then Monday the 15th. At most six steps back are needed, so
  // the result is at least tomorrow.
  QDate nextWeek = now.date().addDays(7);
  const int firstDay = QLocale().firstDayOfWeek();
  while (nextWeek.dayOfWeek() != firstDay) nextWeek = nextWeek.addDays(-1);
  suggestions.push_back(make(QStringLiteral("Next week"), QDateTime(nextWeek, morning)));
  return suggestions;
}

QCoro::Task<SuggestionList> DateInputParam::suggestionsFetcher(QString query) {
  co_return suggestionsAt(query, localNow(_clock));
}

}  // namespace lumra::inbox
