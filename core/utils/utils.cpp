/*
 * Checks and rewrites phone numbers through libphonenumber, tests e-mail addresses against a
 * pattern and words dates for reminders and scheduled messages. The phone functions all parse
 * through one helper, and a number it cannot read gives false or the caller's own text. The date
 * texts share a helper that converts to local time and uses a fixed US English locale, so the
 * system language does not change them.
 */
#include "core/utils/utils.h"

#include <phonenumbers/phonenumberutil.h>

#include <QLocale>
#include <QRegularExpression>
#include <QtConcurrent>
#include <cstdlib>
#include <optional>

namespace lumra::core {

namespace {

using i18n::phonenumbers::PhoneNumber;
using i18n::phonenumbers::PhoneNumberUtil;

const PhoneNumberUtil& phoneNumbers() {
  return *PhoneNumberUtil::GetInstance();
}

// Without a default region only numbers written as "+" and a country code parse.
std::optional<PhoneNumber> parseInternational(const QString& text) {
  PhoneNumber number;
  if (phoneNumbers().ParseAndKeepRawInput(text.toStdString(), "ZZ", &number) !=
      PhoneNumberUtil::NO_PARSING_ERROR) {
    return std::nullopt;
  }
  return number;
}

QString withCountryCode(const PhoneNumber& number, const QString& rest) {
  return QStringLiteral("+") + QString::number(number.country_code()) + rest;
}

const QLocale& english() {
  static const QLocale locale(QLocale::English, QLocale::UnitedStates);
  return locale;
}

QString format(const QDateTime& date, const QString& pattern) {
  return english().toString(date.toLocalTime(), pattern);
}

}  // namespace

bool Utils::isPhoneNumber(const QString& text) {
  if (text.isEmpty()) return false;
  const auto number = parseInternational(text);
  // Parsing accepts texts that merely look like a number; IsValidNumber also holds them against
  // the patterns of their country.
  return number && phoneNumbers().IsValidNumber(*number);
}

QFuture<void> Utils::loadPhoneNumberTables() {
  return QtConcurrent::run([] {
    // One check as well: parsing builds and caches its patterns the first time.
    isPhoneNumber(QStringLiteral("+15555550123"));
  });
}

bool Utils::isEmail(const QString& text) {
  // Anchored at the very end: a trailing newline does not pass.
  static const QRegularExpression email(QRegularExpression::anchoredPattern(
      QStringLiteral("[a-zA-Z0-9._%+-]+@[a-zA-Z0-9.-]+\\.[a-zA-Z]{2,}")));
  return !text.isEmpty() && email.match(text).hasMatch();
}

QString Utils::tryFormatPhoneNumber(const QString& text) {
  const auto number = parseInternational(text);
  if (!number) return text;
  std::string national;
  phoneNumbers().Format(*number, PhoneNumberUtil::NATIONAL, &national);
  if (national.empty()) return text;
  QString shown = QString::fromStdString(national);
  // The country code takes the place of the trunk zero: "07911 123456" ends up as "+44 7911
  // 123456".
  if (shown.startsWith(u'0')) shown.remove(0, 1);
  // A trunk prefix written before the area code in parentheses goes too.
  if (const auto paren = shown.lastIndexOf(u'('); paren >= 0) shown = shown.mid(paren);
  return withCountryCode(*number, QStringLiteral(" ") + shown);
}

QString Utils::preparePhoneNumber(const QString& text) {
  QString stripped = text;
  stripped.remove(u' ').remove(u'(').remove(u')').remove(u'-');
  // "89161234567" becomes "+79161234567". Any other text only gets the "+" it may lack, without
  // which it would not parse.
  if (stripped.startsWith(QStringLiteral("89"))) stripped.replace(0, 1, QStringLiteral("+7"));
  if (!stripped.startsWith(u'+')) stripped.prepend(u'+');
  const auto number = parseInternational(stripped);
  if (!number) return text;
  std::string significant;
  // Taken as text because the significant number can begin with zeros that belong to it, as in
  // Italy, and an integer would lose them.
  phoneNumbers().GetNationalSignificantNumber(*number, &significant);
  return withCountryCode(*number, QString::fromStdString(significant));
}

QString Utils::getReminderTime(const QDateTime& date, const QDateTime& now) {
  const qint64 seconds = date.secsTo(now);
  if (std::abs(seconds) < 60) return QStringLiteral("Just now");
  // Both days are taken in local time, so a moment at 23:50 seen at 00:10 already shows its date
  // instead of the hour.
  if (date.toLocalTime().date() == now.toLocalTime().date()) {
    return format(date, QStringLiteral("hh:mmAP")).toLower();
  }
  return format(date, QStringLiteral("MMM d"));
}

QString Utils::getScheduledMessageTime(const QDateTime& date) {
  return format(date, QStringLiteral("MMM d 'at' h:mm AP"));
}

QString Utils::getReminderTileTime(const QDateTime& date) {
  // Formatted in two halves so that only the time is lower-cased: "Mar 4, 3:05pm" keeps its
  // capital M.
  return format(date, QStringLiteral("MMM d, ")) + format(date, QStringLiteral("h:mmAP")).toLower();
}

}  // namespace lumra::core
