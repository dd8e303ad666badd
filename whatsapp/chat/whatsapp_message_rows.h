#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "conversation/messages/menu/message_popover_controller.h"
#include "conversation/messages/message_row_services.h"
#include "whatsapp/module/message_model_state.h"

class QWidget;

namespace lumra::whatsapp {

// The reactions the WhatsApp reaction menu offers, in its order.
const std::vector<QString>& whatsappReactionOptions();

// What a chat view hands its rows.
struct WhatsappRowsContext {
  conversation::MessageRowServices& services;
  conversation::MessagePopoverController& popovers;
  core::UnifiedObjectId dialogId;
  bool isGroup = false;
  QString shortDatePattern;
  std::function<void(MessageModelStatePtr)> onReply;
  // Sets the user's reaction on a message; "" withdraws it.
  std::function<void(MessageId, QString)> changeReaction;
  // The reactor's row id in the people directory: 0 for the user, none when unknown.
  std::function<std::optional<qint64>(const ReactionModel&)> participantOf;
};

// What stands around message `index` of a newest-first list.
struct WhatsappRowBands {
  bool newMessages = false;
  bool daySeparator = false;
  bool showProfileInfo = false;

  bool operator==(const WhatsappRowBands&) const = default;
};

// The "New messages" band stands above the oldest unread message; a day separator above the
// oldest message of each day; the author's name and photo on the oldest of a run of one author.
WhatsappRowBands rowBands(const std::vector<MessageModelStatePtr>& messages, size_t index,
                          int unreadCount);

// The list item of message `index`: its bands and its row.
QWidget* buildMessageItem(const WhatsappRowsContext& context, const MessageModelStatePtr& message,
                          const WhatsappRowBands& bands);

// The user's own reaction on the message; null without one.
const ReactionModel* ownReaction(const MessageModelState& message);

}  // namespace lumra::whatsapp

namespace lumra::whatsapp {

// The message list's key of a message.
inline QString messageKey(const MessageId& id) {
  return id.serialized;
}

}  // namespace lumra::whatsapp
