#pragma once

#include <QString>
#include <variant>

#include "core/ids/telegram_object_id.h"
#include "core/ids/unified_object_id.h"

namespace lumra::core {

// A messenger account seen in a dialog; the screens resolve it to a person.
struct MessageParticipantSender {
  UnifiedObjectId messengerParticipantId;
  UnifiedObjectId dialogId;
};

// Only a display name is known (a forward from a hidden account).
struct MessageNameSender {
  QString name;
};

// A Telegram chat that posted the message.
struct MessageChatSender {
  TelegramObjectId chatId;
};

// The user.
struct MessageMyProfileSender {};

// No author is known.
struct UndefinedMessageSender {};

// The author shown beside a message, a quoted message or a forwarded message.
using MessageSender = std::variant<MessageParticipantSender, MessageNameSender, MessageChatSender,
                                   MessageMyProfileSender, UndefinedMessageSender>;

}  // namespace lumra::core
