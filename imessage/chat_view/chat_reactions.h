#pragma once

#include <QString>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "core/update_notifier.h"
#include "imessage/models/message_reaction.h"

namespace lumra::imessage {

// The tapbacks of a chat's messages by message guid: at most one per sender (the latest, when
// it adds) plus the user's temporary ones. GUI thread.
class ChatReactions {
 public:
  using Notifier = core::UpdateNotifier<QString, std::vector<MessageReactionModel>>;

  Notifier& notifier() { return _reactions; }

  // A tapback row of `chat.db`, met in any order: an older row read after a newer one of the
  // same sender changes nothing.
  void fold(const MessageReactionModel& reaction);
  // Answers the new reaction's token.
  std::uint64_t addTemporary(const QString& messageGuid, const MessageReactionType& type);
  // Removes only the temporary reaction of that token.
  void removeTemporary(const QString& messageGuid, std::uint64_t token);

 private:
  Notifier _reactions;
  // Each sender's latest row per message, removals included.
  std::unordered_map<QString, std::unordered_map<QString, MessageReactionModel>> _latest;
};

}  // namespace lumra::imessage
