#pragma once

#include <QDateTime>
#include <optional>
#include <vector>

#include "imessage/chat_view/chat_item_state.h"

namespace lumra::imessage {

// Takes every new-messages label out of `items` (newest first) and puts one back below the
// incoming messages that came after `lastDone` (all incoming ones without it), up to the first
// own message, temporary item or message seen before. Answers whether the chat is done: no
// label was needed.
bool placeNewMessagesLabel(std::vector<ChatItemState>& items,
                           const std::optional<QDateTime>& lastDone);

}  // namespace lumra::imessage
