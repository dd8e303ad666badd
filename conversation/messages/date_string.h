#pragma once

#include <QDateTime>
#include <QString>

namespace lumra::conversation {

// The day above a message: "Today", the short weekday within 7 × 24 hours of `now` (either
// side), else the date in the system's short pattern, without a two-letter year this year.
QString getDateString(const QDateTime& date, const QDateTime& now, const QString& shortDatePattern);

}  // namespace lumra::conversation
