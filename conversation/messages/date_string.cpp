#include "conversation/messages/date_string.h"

#include <QLocale>
#include <QRegularExpression>

namespace lumra::conversation {

QString getDateString(const QDateTime& date, const QDateTime& now, const QString& shortDatePattern) {
  const QLocale english(QLocale::English);
  const QDateTime local = date.toLocalTime();
  const QDateTime localNow = now.toLocalTime();
  if (local.date() == localNow.date()) return QStringLiteral("Today");
  // Whole days cut toward zero, so a date ahead of now counts as close too.
  const qint64 days = date.secsTo(now) / (24 * 60 * 60);
  if (days < 7) return english.dayName(local.date().dayOfWeek(), QLocale::ShortFormat);
  QString pattern = shortDatePattern;
  if (local.date().year() == localNow.date().year()) {
    static const QRegularExpression twoLetterYear(QStringLiteral(".\\by{2}"));
    pattern.remove(twoLetterYear);
  }
  // The system writes the full year as a single y, which Qt's formatter leaves as a letter.
  static const QRegularExpression loneY(QStringLiteral("(?<!y)y(?!y)"));
  pattern.replace(loneY, QStringLiteral("yyyy"));
  return english.toString(local, pattern);
}

}  // namespace lumra::conversation
