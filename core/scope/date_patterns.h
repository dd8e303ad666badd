#pragma once

#include <QLocale>
#include <QString>

namespace lumra::core {

// The system's date and time formats, as the user chose them (Qt's format letters).
struct DatePatterns {
  QString date;
  QString time;

  static DatePatterns system() { return fromLocale(QLocale::system()); }
  // The short formats of `locale`, without seconds. The C locale (no language chosen, as under
  // a bare C.UTF-8) gives what the desktop shows an English user: "M/d/yy" and "h:mm AP".
  static DatePatterns fromLocale(const QLocale& locale);
};

}  // namespace lumra::core
