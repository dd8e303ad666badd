/*
 * Turns a message's reactions into badge entries and puts them in a reactions row. The entries are
 * worked out once, in the constructor, from the reactions and the people directory as they stand
 * then, so a later change needs a new widget. The icon and press callbacks keep a reference to the
 * reactions object, which therefore has to outlive the row.
 */
#include "telegram/module/message/telegram_message_reactions.h"

#include <QVBoxLayout>

#include "core/fire_and_forget.h"
#include "core/ids/telegram_object_id.h"
#include "telegram/engine/tdlib/td_fields.h"

namespace lumra::telegram {

std::vector<_ReactionListItem> reactionListItems(const std::vector<TelegramReaction>& reactions,
                                                 features::ParticipantsRepository& participants) {
  std::vector<_ReactionListItem> items;
  for (const auto& reaction : reactions) {
    for (const auto& sender : reaction.recentSenders) {
      if (td::typeOf(sender) != "messageSenderUser") continue;
      const auto id = participants.getParticipantIdByMessengerParticipantId(
          core::TelegramObjectId(td::int64Field(sender, "user_id")));
      // The reaction is copied into each entry: two known users and one chat among its senders
      // give two entries of the same type, and a reaction without recent senders gives none.
      if (id) items.push_back(_ReactionListItem{reaction, *id});
    }
  }
  return items;
}

TelegramMessageReactions::TelegramMessageReactions(conversation::MessageRowServices& services,
                                                   const conversation::MessageRowContext& context,
                                                   TelegramMessageReactionsDependency& reactions)
    : QWidget(context.parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  const conversation::MessageRowContext inner{this, context.theme};
  _row = new Row(
      services, inner,
      Row::Config{
          .reactionItems = reactionListItems(reactions.reactionsMap(), services.participants),
          .reactionOf = [](const _ReactionListItem& item) { return item.reaction.type; },
          .participantIdOf = [](const _ReactionListItem& item) -> std::optional<qint64> {
            return item.participantId;
          },
          .emojiBuilder =
              [&reactions](const ReactionType& type, int size) {
                return reactions.reactionIconBuilder(nullptr, type, size);
              },
          .onReactionPressed =
              [&reactions](const ReactionType& type) {
                // Nothing waits for the request here; the type is passed by value, so the
                // coroutine holds its own copy while suspended.
                core::fireAndForget(reactions.onReactionPressed(type), "telegram reaction");
              },
      });
  layout->addWidget(_row);
}

}  // namespace lumra::telegram
