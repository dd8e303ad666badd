#pragma once

#include <QLocale>
#include <QString>

namespace lumra::core {

// The system's date and time formats, as the user chose them.
struct DatePatterns {
  QString date;
  QString time;

  static DatePatterns system() {
    const auto locale = QLocale::system();
    return {locale.dateFormat(QLocale::ShortFormat), locale.timeFormat(QLocale::ShortFormat)};
  }
};

}  // namespace lumra::core
