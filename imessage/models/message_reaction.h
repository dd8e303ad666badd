#pragma once

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "imessage/models/attachment_model.h"

namespace lumra::imessage {

enum class ReactionAction { add, remove };

// The kind of a tapback and whether it adds or removes it; custom emoji carry their emoji and
// stickers their attachment.
struct MessageReactionType {
  enum class Kind { love, like, dislike, laugh, emphasize, question, customEmoji, customSticker };

  Kind kind = Kind::love;
  ReactionAction action = ReactionAction::add;
  QString emoji{};                              // customEmoji only
  std::optional<AttachmentModel> attachment{};  // customSticker only

  // The kind of a reaction row from its associated_message_type, its text and its first
  // attachment; std::invalid_argument "Unknown message reaction: " + code when none fits.
  static MessageReactionType fromReactionType(std::int64_t code, const QString& text,
                                              const std::optional<AttachmentModel>& attachment);
  // The six standard kinds, each adding, in the order the message view offers them.
  static std::vector<MessageReactionType> supportedMessageReactionTypes();
  // The custom emoji the automation bridge can send.
  static const std::vector<QString>& supportedEmojiesToSend();

  // The associated_message_type code of this kind and action.
  int getImessageReactionType() const;
  // The text the automation bridge understands; fails for an unsupported emoji or a sticker.
  QString getImessageEmojiText() const;
  MessageReactionType withAction(ReactionAction newAction) const;
  // "LoveReactionType(action: ReactionAction.add)" and the like.
  QString toString() const;

  bool operator==(const MessageReactionType&) const = default;
};

// One tapback on a message, from a reaction row or shown before the database confirms it.
struct MessageReactionModel {
  QString reactedMessageGuid{};
  QString reactedHandleId{};  // "0" for the user's own
  MessageReactionType reactionType{};
  QDateTime createdAt{};
  bool isTemporary = false;
  // Tells the user's temporary reactions apart, even two of one kind on one message; 0 for rows.
  std::uint64_t temporaryToken = 0;

  // Created now, with a token no other temporary reaction of this run has.
  static MessageReactionModel temporary(QString reactedMessageGuid,
                                        MessageReactionType reactionType);
  bool isFromUser() const { return reactedHandleId == "0"; }
  bool operator==(const MessageReactionModel&) const = default;
};

}  // namespace lumra::imessage
