#pragma once

#include <QString>
#include <optional>
#include <utility>

#include "core/chat_model/enums.h"
#include "core/ids/unified_object_id.h"

namespace lumra::core {

// Base of every send request; modules add their own kinds (attachments, albums).
struct SendMessageDTO {
  explicit SendMessageDTO(UnifiedObjectId dialogId,
                          std::optional<UnifiedObjectId> replyToMessageId = std::nullopt)
      : dialogId(std::move(dialogId)), replyToMessageId(std::move(replyToMessageId)) {}
  virtual ~SendMessageDTO() = default;

  // The aggregator routes the request by it.
  MessengerId messengerId() const { return dialogId.messengerId(); }

  UnifiedObjectId dialogId;
  std::optional<UnifiedObjectId> replyToMessageId;
};

struct SendTextMessageDTO : SendMessageDTO {
  SendTextMessageDTO(UnifiedObjectId dialogId, QString messageText,
                     std::optional<UnifiedObjectId> replyToMessageId = std::nullopt,
                     std::optional<QString> sendId = std::nullopt)
      : SendMessageDTO(std::move(dialogId), std::move(replyToMessageId)),
        messageText(std::move(messageText)),
        sendId(std::move(sendId)) {}

  QString messageText;
  // The caller's id for this send, kept for a repeat after an unknown outcome: a messenger that
  // can tell repeats sends the text once under one id. None: a new send each time.
  std::optional<QString> sendId;
};

}  // namespace lumra::core
