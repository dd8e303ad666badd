#pragma once

#include <QWidget>
#include <vector>

#include "conversation/messages/reactions/reactions_row.h"
#include "telegram/module/message/telegram_message_reactions_dependency.h"

namespace lumra::telegram {

// One reactor of one reaction: the badge entry of a person the people directory knows.
struct _ReactionListItem {
  TelegramReaction reaction;
  qint64 participantId = 0;
};

// The badge entries of the reactions, in their order: one per recent sender that is a user
// the people directory already knows; chats and unknown users add none.
std::vector<_ReactionListItem> reactionListItems(const std::vector<TelegramReaction>& reactions,
                                                 features::ParticipantsRepository& participants);

// The reactions row under a Telegram message: a badge per reaction with its known reactors;
// pressing one does what choosing it in the menu does. GUI thread only.
class TelegramMessageReactions final : public QWidget {
  Q_OBJECT
 public:
  using Row = conversation::ReactionsRow<_ReactionListItem, ReactionType>;

  TelegramMessageReactions(conversation::MessageRowServices& services,
                           const conversation::MessageRowContext& context,
                           TelegramMessageReactionsDependency& reactions);

  const Row& row() const { return *_row; }

 private:
  Row* _row;
};

}  // namespace lumra::telegram
