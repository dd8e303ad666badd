/*
 * Reads a signed decimal number; one too large for 64 bits is refused just like non-numeric text.
 */
#include "core/ids/telegram_object_id.h"

#include "core/errors.h"

namespace lumra::core {

qint64 TelegramObjectId::nativeFromString(const QString& text) {
  bool ok = false;
  const qint64 number = text.toLongLong(&ok, 10);
  if (!ok) throw FormatError("Invalid radix-10 number: \"" + text.toStdString() + "\"");
  return number;
}

}  // namespace lumra::core
