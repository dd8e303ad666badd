#pragma once

#include <QCoroTask>
#include <QString>

#include "imessage/platform_interfaces/trivane_platform.h"
#include "platform/process/process_runner.h"

namespace lumra::imessage {

// How `IMessageUtils::getiMessageAddressFormat` writes a number.
struct AddressFormat {
  bool preSlugged = false;
  bool pretty = false;  // national form for US numbers, international for others
};

// Running AppleScript, finding the Messages database and writing addresses the way Messages
// keeps them. GUI thread.
class IMessageUtils {
 public:
  IMessageUtils() = delete;

  // Names the script runner to use instead of `osascript` on the PATH.
  static constexpr char kOsascriptVariable[] = "LUMRA_OSASCRIPT";

  // Runs `osascript -e script` as an argument list, never through a shell. A non-zero exit is
  // a result; only a runner that cannot start fails (platform::ProcessStartError).
  static QCoro::Task<platform::ProcessResult> executeAppleScript(platform::ProcessRunner& processes,
                                                                 QString script);
  // "chat.db" of the granted Messages folder; fails with "Failed to get Messages database
  // path: " and the cause.
  static QCoro::Task<QString> getMessagesDatabaseFile(TrivanePlatform& trivane);

  // The text made safe inside an AppleScript string literal.
  static QString escapeOsaExp(const QString& text);
  // The address and the service of a chat guid ("SMS;-;+1555" → "+1555", "SMS"); a bare
  // address is its own address, on iMessage.
  static QString getAddressFromInput(const QString& input);
  static QString getServiceFromInput(const QString& input);

  // Lower case without white space; an e-mail address keeps word characters and "@.-_", any
  // other text only digits and "+".
  static QString slugifyAddress(const QString& address);
  // A phone number in E.164 form (or pretty); an e-mail address or a text that is no number
  // comes back slugified only.
  static QString getiMessageAddressFormat(const QString& address, AddressFormat format = {});
  // The number's region code, "US" when it has none.
  static QString parsePhoneNumberRegion(const QString& number);
};

}  // namespace lumra::imessage
