/*
 * Turns messages into the item widgets of the chat list. rowBands() compares a message with its
 * older neighbour to decide which bands go above it and whether the sender is shown, and
 * buildMessageItem() stacks those bands over the row from messageRow(). That row is either a plain
 * notice or a full message whose reactions, attachment and quote are supplied as builder
 * callbacks. Presses in the reaction menu and on the badges both end in pressReaction(), which
 * checks ownReaction() first.
 */
#include "whatsapp/chat/whatsapp_message_rows.h"

#include <QLabel>
#include <QVBoxLayout>

#include "conversation/messages/reactions/reactions_row.h"
#include "conversation/messages/unified_date_separator_chat_widget.h"
#include "conversation/messages/unified_message_widget.h"
#include "conversation/messages/unified_new_messages_widget.h"
#include "conversation/messages/unified_notice_message_widgets.h"
#include "core/chat_model/mapped_enum.h"
#include "whatsapp/chat/whatsapp_message_attachment.h"
#include "whatsapp/chat/whatsapp_replied_message_widget.h"
#include "whatsapp/module/whatsapp_message_id.h"

namespace lumra::whatsapp {

namespace {

constexpr qreal kBadgeEmojiScale = 0.65;

std::optional<QString> authorKey(const MessageModelState& state) {
  const auto author = state.message().author();
  return author ? std::optional(author->serialized) : std::nullopt;
}

QWidget* emojiView(const QString& emoji, int pixelSize, int box, QWidget* parent) {
  // Reactions are any text a peer sends, never markup.
  auto* label = new QLabel(parent);
  label->setTextFormat(Qt::PlainText);
  label->setText(emoji);
  QFont font = label->font();
  // Qt needs a pixel size above zero, and callers truncate scaled sizes to int: a badge of size 1
  // gives int(0.65) = 0, raised here to 1.
  font.setPixelSize(std::max(1, pixelSize));
  label->setFont(font);
  label->setAlignment(Qt::AlignCenter);
  label->setFixedSize(box, box);
  return label;
}

void pressReaction(const WhatsappRowsContext& context, const MessageModelState& message,
                   const QString& emoji) {
  // Pressing the emoji that is already the user's own passes an empty string on; any other press
  // passes the emoji itself.
  const auto* own = ownReaction(message);
  context.changeReaction(message.message().id,
                         own && own->reactionType == emoji ? QString() : emoji);
}

conversation::ReactionOptionsLoader reactionMenu(const WhatsappRowsContext& context,
                                                 const MessageModelStatePtr& message) {
  // The menu callbacks hold the message weakly, so they do not keep it alive. Once it is gone, no
  // option counts as selected and a choice does nothing.
  const std::weak_ptr<MessageModelState> weak = message;
  conversation::ReactionMenuDependency<QString> menu{
      .isSelected =
          [weak](const QString& option) {
            const auto state = weak.lock();
            const auto* own = state ? ownReaction(*state) : nullptr;
            return own && own->reactionType == option;
          },
      .onSelected =
          [context, weak](const QString& option) {
            if (const auto state = weak.lock()) pressReaction(context, *state, option);
          },
      .options = []() -> QCoro::Task<std::vector<QString>> { co_return whatsappReactionOptions(); },
      .iconBuilder = [](QWidget* parent, const QString& option,
                        int size) { return emojiView(option, size * 3 / 4, size, parent); },
  };
  return menu.loader();
}

QWidget* messageRow(const WhatsappRowsContext& context, const MessageModelStatePtr& state,
                    bool showProfileInfo) {
  const auto& message = state->message();
  // Tested first, so a revoked message shows as deleted even if it still has a body or media.
  if (message.type == MessageTypes::revoked) return new conversation::UnifiedDeletedMessageWidget;
  if (!message.hasMedia() && message.body().isEmpty())
    return new conversation::UnifiedUnsupportedMessageWidget(
        message.type ? std::optional(core::enumName(*message.type)) : std::nullopt);

  // A message without a timestamp is dated with the current time here, while rowBands() asks for
  // no day separator on its account.
  conversation::UnifiedMessage row{
      .messageId = toObjectId(message.id),
      .sender = messageSenderOf(message, context.dialogId),
      .showProfileInfo = showProfileInfo,
      .date = message.timestamp.value_or(QDateTime::currentDateTime()),
      .messageText = message.body(),
      .messageInGroup = context.isGroup,
      .onReply = [onReply = context.onReply, state] { onReply(state); },
      .reactions = reactionMenu(context, state),
  };
  if (!state->reactions().empty()) {
    // Holds its own copy of the context and a strong pointer to the message, and reads the
    // reactions when it runs, not when the row is described.
    row.reactionsBuilder = [context, state](const conversation::MessageRowContext& rowContext) {
      using Row = conversation::ReactionsRow<ReactionModel, QString>;
      return new Row(context.services, rowContext,
                     Row::Config{
                         .reactionItems = state->reactions(),
                         .reactionOf = [](const ReactionModel& r) { return r.reactionType; },
                         .participantIdOf = context.participantOf,
                         .emojiBuilder =
                             [](const QString& emoji, int size) {
                               return emojiView(emoji, int(size * kBadgeEmojiScale), size,
                                                nullptr);
                             },
                         .onReactionPressed =
                             [context, weak = std::weak_ptr(state)](const QString& emoji) {
                               if (const auto s = weak.lock()) pressReaction(context, *s, emoji);
                             },
                     });
    };
  }
  if (state->attachmentState()) {
    row.attachmentsBuilder = [services = &context.services,
                              state](const conversation::MessageRowContext& rowContext) {
      return new WhatsappMessageAttachment(*services, state, std::nullopt, rowContext.parent);
    };
  }
  if (const auto& quoted = state->repliedMessage()) {
    row.replyBuilder = [services = &context.services, quoted,
                        dialogId = context.dialogId](const conversation::MessageRowContext& rowContext) {
      return new WhatsappRepliedMessageWidget(*services, quoted, dialogId, &rowContext.theme,
                                              rowContext.parent);
    };
  }
  return new conversation::UnifiedMessageWidget(context.services, context.popovers, std::move(row));
}

}  // namespace

const std::vector<QString>& whatsappReactionOptions() {
  static const std::vector<QString> options = {
      QStringLiteral("👍"), QStringLiteral("\u2764\uFE0F"), QStringLiteral("😂"),
      QStringLiteral("😮"), QStringLiteral("😢"), QStringLiteral("🙏")};
  return options;
}

// The result points into the message's own list, so use it before the reactions change. It is null
// when the user has not reacted.
const ReactionModel* ownReaction(const MessageModelState& message) {
  for (const auto& reaction : message.reactions())
    if (reaction.isFromMe) return &reaction;
  return nullptr;
}

WhatsappRowBands rowBands(const std::vector<MessageModelStatePtr>& messages, size_t index,
                          int unreadCount) {
  const auto& message = messages[index]->message();
  // The list runs from newest to oldest, so the older neighbour sits at index + 1 and the last
  // message has none.
  const MessageModelState* older = index + 1 < messages.size() ? messages[index + 1].get() : nullptr;
  WhatsappRowBands bands;
  // With 3 unread messages the band goes above index 2, the oldest unread one. A count of 0, or
  // one larger than the list, matches no row.
  bands.newMessages = unreadCount == int(index) + 1;
  if (message.timestamp) {
    // Days are compared in local time: at UTC+2, 21:50 and 22:10 UTC on one date become 23:50 and
    // 00:10, which are different days. A missing older message, or one without a timestamp, also
    // brings a separator.
    const auto& olderTime = older ? older->message().timestamp : std::nullopt;
    bands.daySeparator = !olderTime || olderTime->toLocalTime().date() !=
                                           message.timestamp->toLocalTime().date();
  }
  // Needs daySeparator settled first, since a new day shows the sender again even when the author
  // is the same. Two messages that both lack an author count as the same author.
  bands.showProfileInfo =
      bands.daySeparator ||
      authorKey(*messages[index]) != (older ? authorKey(*older) : std::nullopt);
  return bands;
}

QWidget* buildMessageItem(const WhatsappRowsContext& context, const MessageModelStatePtr& message,
                          const WhatsappRowBands& bands) {
  auto* item = new QWidget;
  auto* column = new QVBoxLayout(item);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  if (bands.newMessages) column->addWidget(new conversation::UnifiedNewMessagesWidget(item));
  // The timestamp is dereferenced here, so the bands must come from rowBands() for this same
  // message, which asks for a separator only when there is a timestamp.
  if (bands.daySeparator)
    column->addWidget(new conversation::UnifiedDateSeparatorChatWidget(
        *message->message().timestamp, context.shortDatePattern, item));
  auto* row = messageRow(context, message, bands.showProfileInfo);
  row->setParent(item);
  column->addWidget(row);
  return item;
}

}  // namespace lumra::whatsapp
