#pragma once

#include "core/chat_model/message_sender.h"
#include "core/ids/telegram_object_id.h"
#include "telegram/engine/text/preview_span.h"

namespace lumra::telegram {

// The message the chat view's next send answers, as the reply tile draws it.
struct TelegramReplyMessagePreview {
  core::TelegramObjectId messageId;
  PreviewSpan span;
  std::optional<core::MessageSender> sender;
};

}  // namespace lumra::telegram
