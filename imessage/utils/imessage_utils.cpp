/*
 * Runs AppleScript, finds the Messages database and normalises chat addresses. The two coroutines
 * pass work to the process runner and the platform object, while the address functions hold no
 * state of their own beyond shared regular expressions and the phone number library. Formatting an
 * address cleans it, parses it, brings it to E.164 and parses that again to write the wanted form;
 * a step that cannot go on returns the text reached so far.
 */
#include "imessage/utils/imessage_utils.h"

#include <phonenumbers/phonenumberutil.h>

#include <QRegularExpression>

#include "core/errors.h"

namespace lumra::imessage {

namespace {

using i18n::phonenumbers::PhoneNumber;
using i18n::phonenumbers::PhoneNumberUtil;

constexpr char kDefaultRegion[] = "US";
constexpr char kNoRegion[] = "ZZ";

const PhoneNumberUtil& phoneUtil() {
  return *PhoneNumberUtil::GetInstance();
}

QString osascriptProgram() {
  // Read again at each call; a variable set to an empty string counts as unset.
  const auto chosen = qEnvironmentVariable(IMessageUtils::kOsascriptVariable);
  return chosen.isEmpty() ? QStringLiteral("osascript") : chosen;
}

// The default region matters only for text without a country code. Success means that the text
// could be read as a number, not that the number is valid.
std::optional<PhoneNumber> parse(const QString& text, bool keepRawInput = false) {
  PhoneNumber number;
  const auto parsed =
      keepRawInput ? phoneUtil().ParseAndKeepRawInput(text.toStdString(), kDefaultRegion, &number)
                   : phoneUtil().Parse(text.toStdString(), kDefaultRegion, &number);
  if (parsed != PhoneNumberUtil::NO_PARSING_ERROR) return std::nullopt;
  return number;
}

QString format(const PhoneNumber& number, PhoneNumberUtil::PhoneNumberFormat form) {
  std::string written;
  phoneUtil().Format(number, form, &written);
  return QString::fromStdString(written);
}

QStringList guidParts(const QString& input) {
  return input.split(u';');
}

}  // namespace

// `script` is taken by value so that it lives in the coroutine's frame; `processes` is a reference
// and must outlive the task.
QCoro::Task<platform::ProcessResult> IMessageUtils::executeAppleScript(
    platform::ProcessRunner& processes, QString script) {
  // Named: gcc 12 mishandles temporaries inside a co_await expression.
  auto running = processes.run(osascriptProgram(), QStringList{QStringLiteral("-e"), script});
  co_return co_await std::move(running);
}

QCoro::Task<QString> IMessageUtils::getMessagesDatabaseFile(TrivanePlatform& trivane) {
  std::string cause;
  try {
    co_return co_await trivane.getMessagesDbPath();
  } catch (const std::exception& error) {
    // Copied because `error` is gone once the handler ends, and the new error is thrown after it.
    cause = error.what();
  }
  throw core::Error("Failed to get Messages database path: " + cause);
}

QString IMessageUtils::escapeOsaExp(const QString& text) {
  QString escaped = text;
  // Backslashes go first: a"b becomes a\"b. In the other order the backslash added for the quote
  // would be doubled and the quote would end the literal.
  escaped.replace(u'\\', QStringLiteral("\\\\"));
  escaped.replace(u'"', QStringLiteral("\\\""));
  return escaped;
}

QString IMessageUtils::getAddressFromInput(const QString& input) {
  const auto parts = guidParts(input);
  return parts.size() > 1 ? parts.last() : input;
}

QString IMessageUtils::getServiceFromInput(const QString& input) {
  const auto parts = guidParts(input);
  return parts.size() > 1 ? parts.first() : QStringLiteral("iMessage");
}

QString IMessageUtils::slugifyAddress(const QString& address) {
  if (address.isEmpty()) return address;
  static const QRegularExpression whiteSpace(QStringLiteral("\\s+"));
  static const QRegularExpression notInEmail(QStringLiteral("[^\\w@.\\-_]+"));
  static const QRegularExpression notInNumber(QStringLiteral("[^\\d+]+"));
  QString slug = address.toLower();
  slug.remove(whiteSpace);
  // The original text decides the filter. "(415) 555-0123" becomes "4155550123", and a text with
  // neither digits nor "+" becomes empty.
  slug.remove(address.contains(u'@') ? notInEmail : notInNumber);
  return slug.trimmed();
}

QString IMessageUtils::getiMessageAddressFormat(const QString& address, AddressFormat form) {
  // With `preSlugged` the text is used as given, so the caller must have cleaned it.
  QString text = form.preSlugged ? address : slugifyAddress(address);
  if (text.contains(u'@')) return text;
  QString region;
  if (text.startsWith(u'+')) {
    region = parsePhoneNumberRegion(text);
  } else {
    // Without "+" the text is read as a US number: 4155550123, if valid, becomes +14155550123,
    // while a short code such as 12345 comes back unchanged.
    const auto local = parse(text);
    // Only a real US number gains "+1": anything else would name a stranger's number.
    if (!local || !phoneUtil().IsValidNumber(*local)) return text;
    text = format(*local, PhoneNumberUtil::E164);
    region = QString::fromLatin1(kDefaultRegion);
  }
  const auto number = parse(text, true);
  if (!number) return text;
  // The region matters only for the pretty form; otherwise E.164 is written whatever the country.
  const auto wanted = !form.pretty               ? PhoneNumberUtil::E164
                      : region == kDefaultRegion ? PhoneNumberUtil::NATIONAL
                                                 : PhoneNumberUtil::INTERNATIONAL;
  const auto written = format(*number, wanted);
  return written.isEmpty() ? text : written;
}

QString IMessageUtils::parsePhoneNumberRegion(const QString& number) {
  const QString fallback = QString::fromLatin1(kDefaultRegion);
  if (number.isEmpty()) return fallback;
  const auto parsed = parse(number);
  if (!parsed) return fallback;
  std::string region;
  phoneUtil().GetRegionCodeForNumber(*parsed, &region);
  // "ZZ" is the library's answer for a number it can place in no region. Callers cannot tell this
  // fallback from a real US number.
  if (region.empty() || region == kNoRegion) return fallback;
  return QString::fromStdString(region);
}

}  // namespace lumra::imessage
