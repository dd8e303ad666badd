#pragma once

#include <QDateTime>
#include <QString>
#include <memory>
#include <optional>
#include <variant>

#include "core/chat_model/new_message_data.h"
#include "core/chat_model/participant_entity.h"
#include "core/ids/temporary_object_id.h"
#include "core/observable.h"
#include "imessage/models/message_model.h"
#include "imessage/module/imessage_object_id.h"

namespace lumra::imessage {

// The people directory's own observable of one person; it lives as long as the directory.
using PersonNotifier = core::ValueNotifier<std::optional<core::ParticipantEntity>>;

// Follows, in list order, the oldest message of its day and carries that message's date.
struct DateSeparatorChatItem {
  QDateTime date;
  bool operator==(const DateSeparatorChatItem&) const = default;
};

// Stands where the messages the user has not seen yet begin.
struct NewMessagesLabelChatItem {
  QDateTime date;
  bool operator==(const NewMessagesLabelChatItem&) const = default;
};

// A text the app handed to Messages that `chat.db` does not show yet.
struct TemporaryMessageChatItem {
  core::TemporaryObjectId id;
  QString text;
  QDateTime date;  // local time of the item's making
  bool showProfileInfo = true;
  std::shared_ptr<const MessageModel> replyToMessage{};  // null: no quote
  bool operator==(const TemporaryMessageChatItem&) const = default;
};
struct SendingMessageChatItem : TemporaryMessageChatItem {};
struct UnsentMessageChatItem : TemporaryMessageChatItem {};

struct MessageChatItem {
  std::shared_ptr<const MessageModel> message;
  IMessageObjectId dialogId;
  // The sender of an incoming message as the directory knows it; null for the user's own
  // messages and for senders the directory does not know.
  PersonNotifier* participantNotifier = nullptr;
  // False for a message that continues a run of the same sender.
  bool showProfileInfo = true;

  // The message's date, else its delivery date, else now.
  QDateTime date() const;
  core::NewMessageData getNewMessageData() const;
  bool operator==(const MessageChatItem&) const = default;
};

// One row of a chat's message list; index 0 is the newest.
using ChatItemState = std::variant<MessageChatItem, SendingMessageChatItem, UnsentMessageChatItem,
                                   DateSeparatorChatItem, NewMessagesLabelChatItem>;

QDateTime dateOf(const ChatItemState& item);
// The sending or unsent item, or null.
const TemporaryMessageChatItem* temporaryItemOf(const ChatItemState& item);
// A message's date with the fallbacks of `MessageChatItem`.
QDateTime messageDate(const MessageModel& message);
// The user's own message: `isFromMe`, or without it, no handle.
bool isOwnMessage(const MessageModel& message);
// The user's own message whose text is `sentText`, trimmed: what a send of it became.
bool confirmsSend(const MessageModel& message, const QString& sentText);

}  // namespace lumra::imessage
