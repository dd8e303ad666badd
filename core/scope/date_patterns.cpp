#include "core/scope/date_patterns.h"

#include <QRegularExpression>

namespace lumra::core {

namespace {

QString withoutWeekday(QString full) {
  // "ddd" or "dddd" alone (not part of a longer run of d), with the punctuation after it.
  static const QRegularExpression weekday(QStringLiteral("(?<!d)d{3,4}(?!d)[,.]?\\s*"));
  static const QRegularExpression trailing(QStringLiteral("[,\\s]+$"));
  full.remove(weekday);
  full.remove(trailing);
  return full.trimmed();
}

}  // namespace

DatePatterns DatePatterns::fromLocale(const QLocale& locale) {
  const QLocale source =
      locale.language() == QLocale::C ? QLocale(QLocale::English, QLocale::UnitedStates) : locale;
  static const QRegularExpression seconds(QStringLiteral("[:.]ss?"));
  QString time = source.timeFormat(QLocale::ShortFormat);
  time.remove(seconds);
  const QString full = source.dateFormat(QLocale::LongFormat);
  const QString longDate = withoutWeekday(full);
  QString medium = longDate;
  medium.replace(QStringLiteral("MMMM"), QStringLiteral("MMM"));
  return {.shortDate = source.dateFormat(QLocale::ShortFormat),
          .mediumDate = medium,
          .longDate = longDate,
          .fullDate = full,
          .time = time};
}

}  // namespace lumra::core
