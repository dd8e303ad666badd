/*
 * Keeps at most one new-messages label in a list that runs newest first. Old labels are dropped,
 * then the rows are walked from the newest to the first that `stopsUnseenRun` accepts, and the
 * label goes right before it, or at the end when none stops the run.
 */
#include "imessage/chat_view/new_messages_label.h"

#include <algorithm>

namespace lumra::imessage {

namespace {

bool stopsUnseenRun(const ChatItemState& item, const std::optional<QDateTime>& lastDone) {
  if (temporaryItemOf(item)) return true;
  const auto* message = std::get_if<MessageChatItem>(&item);
  if (!message) return false;
  if (message->message->isFromMe == true) return true;
  // Strictly earlier: a message dated exactly `lastDone` still counts as new.
  return lastDone && message->date() < *lastDone;
}

}  // namespace

bool placeNewMessagesLabel(std::vector<ChatItemState>& items,
                           const std::optional<QDateTime>& lastDone) {
  std::erase_if(items, [](const ChatItemState& item) {
    return std::holds_alternative<NewMessagesLabelChatItem>(item);
  });
  if (items.empty()) return true;
  const auto stop = std::ranges::find_if(
      items, [&](const ChatItemState& item) { return stopsUnseenRun(item, lastDone); });
  if (stop == items.begin()) return true;
  if (stop != items.end()) {
    const auto date = dateOf(*stop);
    items.insert(stop, NewMessagesLabelChatItem{date});
    return false;
  }
  // Separators alone need no label.
  if (std::ranges::none_of(items, [](const ChatItemState& item) {
        return std::holds_alternative<MessageChatItem>(item);
      }))
    return true;
  items.emplace_back(NewMessagesLabelChatItem{dateOf(items.back())});
  return false;
}

}  // namespace lumra::imessage
