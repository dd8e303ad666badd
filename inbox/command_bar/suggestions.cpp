/*
 * Produces the texts that suggestions show, from a dialog, a send-later type or a date.
 */
#include "inbox/command_bar/suggestions.h"

#include <QLocale>

#include "inbox/messenger_name.h"

namespace lumra::inbox {

QString SelectChatSuggestion::title() const {
  const auto& info = dialog->primaryInfo();
  return info ? info->title().value_or(QString()) : QString();
}

std::optional<QString> SelectChatSuggestion::subtitle() const {
  return messengerName(dialog->messengerId());
}

std::optional<QString> DateSuggestion::subtitle() const {
  // Formatted on the first call only; later calls return the stored text, even when the clock has
  // moved on.
  if (!_subtitle) _subtitle = formatCustomDateTime(date, _madeAt, is24HourFormat);
  return _subtitle;
}

QString SendLaterTypeSuggestion::title() const {
  return type == core::SendLaterMessageType::regardless ? QStringLiteral("regardless")
                                                        : QStringLiteral("if no reply");
}

QString formatCustomDateTime(const QDateTime& date, const QDateTime& now, bool is24HourFormat) {
  const auto local = date.toLocalTime();
  constexpr qint64 kDayMs = 24LL * 60 * 60 * 1000;
  const qint64 days = now.msecsTo(local) / kDayMs;  // rounds toward zero
  // A date 6 days and 23 hours ahead counts as 6 and is near, one exactly 7 days ahead is not.
  // From 30 December to 2 January is only 3 days, yet the year differs, so the long form is used.
  const bool near = days > -7 && days < 7 && local.date().year() == now.date().year();
  const QString time = is24HourFormat ? QStringLiteral("H:mm") : QStringLiteral("h:mm AP");
  const QString pattern = near ? QStringLiteral("ddd, ") + time
                               : QStringLiteral("MMM d, yyyy, ") + time;
  return QLocale().toString(local, pattern).toUpper();
}

}  // namespace lumra::inbox
