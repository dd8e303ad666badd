#include "features/compose/compose_object_id.h"

#include "core/ids/telegram_object_id.h"

namespace lumra::features {

qint64 ComposeObjectId::nativeFromString(const QString& text) {
  // The same decimal form as Telegram's numbers.
  return core::TelegramObjectId::nativeFromString(text);
}

}  // namespace lumra::features
