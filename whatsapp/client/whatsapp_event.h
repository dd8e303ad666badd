/*
 * Gives each kind of page event a type of its own and joins them in one variant, which the page
 * driver passes to its listeners. Kinds with the same payload, such as a new and a revoked
 * message, stay apart because each derives separately from the payload wrapper. A new kind must
 * also be added to the variant, or it cannot be emitted.
 */
#pragma once

#include <QDateTime>
#include <QString>
#include <optional>
#include <variant>

#include "whatsapp/models/chat_model.h"
#include "whatsapp/models/message_model.h"
#include "whatsapp/models/reaction_model.h"
#include "whatsapp/models/whatsapp_enums.h"
#include "whatsapp/models/wid_model.h"

namespace lumra::whatsapp {

// A new value of one chat.
template <typename T>
struct ChatUpdate {
  // Names the chat the value belongs to, as the value alone does not.
  WidModel id;
  T value;
  bool operator==(const ChatUpdate&) const = default;
};

struct MessageEditData {
  MessageModel message;
  // None when the event brings no new text.
  std::optional<QString> newBody;
  bool operator==(const MessageEditData&) const = default;
};

struct MessageAckData {
  MessageModel message;
  MessageAck ack;
  bool operator==(const MessageAckData&) const = default;
};

// One kind of page event with its payload.
template <typename Payload>
struct PageEvent {
  Payload payload;
  bool operator==(const PageEvent&) const = default;
};

// These are aggregates with a base, so they are filled with double braces, as in
// LogoutEvent{{LogoutReason::logout}}. Equality comes from the base and therefore needs a
// comparable payload.
struct NewMessageEvent : PageEvent<MessageModel> {};
struct MessageEditEvent : PageEvent<MessageEditData> {};
struct MessageRevokedEveryoneEvent : PageEvent<MessageModel> {};
struct MessageRevokedMeEvent : PageEvent<MessageModel> {};
struct MessageReactionEvent : PageEvent<ReactionModel> {};
struct MessageAckEvent : PageEvent<MessageAckData> {};
struct ChatAddedEvent : PageEvent<ChatModel> {};
struct ChatRemovedEvent : PageEvent<WidModel> {};
// The inner optional lets an update carry a chat id with no message.
struct LastMessageChangedEvent : PageEvent<ChatUpdate<std::optional<MessageModel>>> {};
struct ChatUnreadCountEvent : PageEvent<ChatUpdate<qint64>> {};
struct ChatTimestampChangedEvent : PageEvent<ChatUpdate<QDateTime>> {};
struct StateChangedEvent : PageEvent<WAState> {};
struct LoadingScreenEvent : PageEvent<qint64> {};
struct QrReceivedEvent : PageEvent<QString> {};
// "Need authentication" or "Auth error".
struct AuthenticationFailureEvent : PageEvent<QString> {};
// Has no payload and so no base; it declares its own equality, under which two of them are always
// equal.
struct ReadyEvent {
  bool operator==(const ReadyEvent&) const = default;
};
struct LogoutEvent : PageEvent<LogoutReason> {};

// What the page driver tells the module, in the order it happened.
using WhatsappEvent =
    std::variant<NewMessageEvent, MessageEditEvent, MessageRevokedEveryoneEvent,
                 MessageRevokedMeEvent, MessageReactionEvent, MessageAckEvent, ChatAddedEvent,
                 ChatRemovedEvent, LastMessageChangedEvent, ChatUnreadCountEvent,
                 ChatTimestampChangedEvent, StateChangedEvent, LoadingScreenEvent, QrReceivedEvent,
                 AuthenticationFailureEvent, ReadyEvent, LogoutEvent>;

}  // namespace lumra::whatsapp
