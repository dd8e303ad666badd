#pragma once

#include <QImage>
#include <cstdint>
#include <optional>
#include <variant>

#include "core/chat_model/message_sender.h"
#include "telegram/engine/text/preview_span.h"

namespace lumra::telegram {

// A tap on a quote scrolls to the message in the chat shown.
struct MessageJumpInSameChat {
  std::int64_t messageId = 0;
  bool operator==(const MessageJumpInSameChat&) const = default;
};

// A tap on a quote opens the message in the chat it came from.
struct MessageJumpInOtherChat {
  std::int64_t messageId = 0;
  bool operator==(const MessageJumpInOtherChat&) const = default;
};

using MessageJumpInfo = std::variant<MessageJumpInSameChat, MessageJumpInOtherChat>;

// What the quote box above a replying message draws.
struct MessageReplyToInfo {
  std::optional<core::MessageSender> sender;
  PreviewSpan preview;
  // A story's small picture.
  std::optional<QImage> thumbnail;
  std::optional<MessageJumpInfo> jump;
};

}  // namespace lumra::telegram
