#pragma once

#include <QDateTime>
#include <QFuture>
#include <QString>

namespace lumra::core {

// Phone numbers, e-mail addresses and the time texts of reminders and scheduled messages.
// Dates are shown in local time with English month names.
class Utils {
 public:
  Utils() = delete;

  // A valid number written with its country code after a "+".
  static bool isPhoneNumber(const QString& text);
  static bool isEmail(const QString& text);
  // "+" country code, a space and the national form without its trunk prefix
  // ("+7 (916) 123-45-67", "+44 7911 123456"); the input when it does not parse.
  static QString tryFormatPhoneNumber(const QString& text);
  // The international form "+" country code and national number, digits only, of a number
  // written with spaces, parentheses, dashes, a Russian trunk "8" or without "+"; the input
  // when it does not parse.
  static QString preparePhoneNumber(const QString& text);
  // Loads the phone-number library's tables on a pool thread: loaded on first use instead, they
  // hold the caller for tens of milliseconds. Later calls find them loaded.
  static QFuture<void> loadPhoneNumberTables();

  // "Just now" within a minute either way, the lower-cased "hh:mma" today, else "MMM d".
  static QString getReminderTime(const QDateTime& date,
                                 const QDateTime& now = QDateTime::currentDateTime());
  // "MMM d at h:mm AM".
  static QString getScheduledMessageTime(const QDateTime& date);
  // "MMM d, h:mmam", lower-cased time.
  static QString getReminderTileTime(const QDateTime& date);
};

}  // namespace lumra::core
