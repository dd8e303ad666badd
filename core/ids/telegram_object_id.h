#pragma once

#include <QString>
#include <QtGlobal>

#include "core/ids/unified_object_id.h"

namespace lumra::core {

// A Telegram chat, user or message number (negative for group chats). The class lives in core
// because shared records name Telegram chats; the Telegram module registers the kind.
class TelegramObjectId : public ObjectId<TelegramObjectId, qint64> {
 public:
  static constexpr const char* kIdentifier = "tg";
  static constexpr MessengerId kMessengerId = MessengerId::telegram;
  static QString nativeToString(qint64 number) { return QString::number(number); }
  // Decimal only; anything else throws FormatError.
  static qint64 nativeFromString(const QString& text);

  using ObjectId::ObjectId;
};

}  // namespace lumra::core
