/*
 * Maps each messenger id to a fixed display name; `unknown`, like a value outside the listed
 * cases, ends at the final return.
 */
#include "inbox/messenger_name.h"

namespace lumra::inbox {

QString messengerName(core::MessengerId messenger) {
  switch (messenger) {
    case core::MessengerId::telegram:
      return QStringLiteral("Telegram");
    case core::MessengerId::whatsapp:
      return QStringLiteral("WhatsApp");
    case core::MessengerId::imessage:
      return QStringLiteral("iMessage");
    case core::MessengerId::unknown:
      break;
  }
  return QStringLiteral("Unknown");
}

}  // namespace lumra::inbox
