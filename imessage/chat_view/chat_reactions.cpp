/*
 * Keeps two maps: `_latest` remembers each sender's newest row, and `_reactions` holds what
 * observers see. Folding a row updates the first and rebuilds that sender's share of the second,
 * while temporary reactions live only in the second.
 */
#include "imessage/chat_view/chat_reactions.h"

#include <algorithm>

namespace lumra::imessage {

void ChatReactions::fold(const MessageReactionModel& reaction) {
  const auto& guid = reaction.reactedMessageGuid;
  const auto& sender = reaction.reactedHandleId;
  auto& latestOfSender = _latest[guid];
  const auto held = latestOfSender.find(sender);
  // At equal times the row folded later wins: after one of 10:05, a row of 10:01 is ignored and
  // another of 10:05 replaces it.
  if (held == latestOfSender.end() || reaction.createdAt >= held->second.createdAt)
    latestOfSender.insert_or_assign(sender, reaction);
  const auto& latest = latestOfSender.at(sender);

  const auto current = _reactions.value(guid).value_or(std::vector<MessageReactionModel>{});
  std::vector<MessageReactionModel> next;
  for (const auto& other : current)
    if (other.reactedHandleId != sender) next.push_back(other);
  // The loop above drops by sender, which can take temporary reactions along. They are put back,
  // since only their token may remove them.
  for (const auto& temporary : current)
    if (temporary.isTemporary && std::ranges::find(next, temporary) == next.end())
      next.push_back(temporary);
  if (latest.reactionType.action == ReactionAction::add) next.push_back(latest);
  _reactions.addById(guid, std::move(next));
}

std::uint64_t ChatReactions::addTemporary(const QString& messageGuid,
                                          const MessageReactionType& type) {
  auto list = _reactions.value(messageGuid).value_or(std::vector<MessageReactionModel>{});
  list.push_back(MessageReactionModel::temporary(messageGuid, type));
  // Read before the list is moved away.
  const auto token = list.back().temporaryToken;
  _reactions.addById(messageGuid, std::move(list));
  return token;
}

void ChatReactions::removeTemporary(const QString& messageGuid, std::uint64_t token) {
  auto list = _reactions.value(messageGuid).value_or(std::vector<MessageReactionModel>{});
  std::erase_if(list, [&](const MessageReactionModel& reaction) {
    return reaction.isTemporary && reaction.temporaryToken == token;
  });
  _reactions.addById(messageGuid, std::move(list));
}

}  // namespace lumra::imessage
