#pragma once

#include <QLocale>
#include <QString>

namespace lumra::core {

// The system's date and time formats, as the user chose them (Qt's format letters), in the
// order the system lists them.
struct DatePatterns {
  QString shortDate;
  QString mediumDate;
  QString longDate;
  QString fullDate;
  QString time;

  static DatePatterns system() { return fromLocale(QLocale::system()); }
  // The formats of `locale`, the time without seconds. The C locale (no language chosen, as
  // under a bare C.UTF-8) gives what the desktop shows an English user: "M/d/yy" and "h:mm AP".
  // The locale has no medium or weekday-free long date: the long one is its full date without
  // the weekday, the medium one that with abbreviated month names.
  static DatePatterns fromLocale(const QLocale& locale);
};

}  // namespace lumra::core
