#include "core/scope/date_patterns.h"

#include <QRegularExpression>

namespace lumra::core {

DatePatterns DatePatterns::fromLocale(const QLocale& locale) {
  const QLocale source = locale.language() == QLocale::C
                             ? QLocale(QLocale::English, QLocale::UnitedStates)
                             : locale;
  static const QRegularExpression seconds(QStringLiteral("[:.]ss?"));
  QString time = source.timeFormat(QLocale::ShortFormat);
  time.remove(seconds);
  return {source.dateFormat(QLocale::ShortFormat), time};
}

}  // namespace lumra::core
