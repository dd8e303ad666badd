/*
 * Derives what the list and the new-message announcement need from a message: its date, whose it
 * is, and the kind of its attachments. Message rows compute their date from the model while the
 * other row kinds store one, and `dateOf` hides that difference from callers.
 */
#include "imessage/chat_view/chat_item_state.h"

namespace lumra::imessage {

namespace {

core::NewMessageAttachmentType attachmentType(const AttachmentModel& attachment) {
  // The audio identifiers are tested before the MIME type, and an attachment with neither field
  // set counts as a file.
  const auto uti = attachment.uti.value_or(QString());
  if (uti == "com.apple.coreaudio-format" || uti == "com.apple.m4a-audio")
    return core::NewMessageAttachmentType::audio;
  if (attachment.mimeType.value_or(QString()).startsWith("image"))
    return core::NewMessageAttachmentType::image;
  return core::NewMessageAttachmentType::file;
}

}  // namespace

QDateTime messageDate(const MessageModel& message) {
  if (message.date) return *message.date;
  if (message.dateDelivered) return *message.dateDelivered;
  return QDateTime::currentDateTime();
}

bool isOwnMessage(const MessageModel& message) {
  return message.isFromMe ? *message.isFromMe : message.handleId == 0;
}

bool confirmsSend(const MessageModel& message, const QString& sentText) {
  // A message without text confirms nothing. A sent " ok " is matched by a message reading "ok".
  const auto text = message.universalText();
  return isOwnMessage(message) && text && sentText.trimmed() == *text;
}

QDateTime MessageChatItem::date() const {
  return messageDate(*message);
}

core::NewMessageData MessageChatItem::getNewMessageData() const {
  core::NewMessageData data{.messageId = IMessageObjectId(message->guid),
                            .dialogId = dialogId,
                            .senderName = QString(),
                            .isOutgoing = isOwnMessage(*message),
                            .text = message->universalText()};
  if (participantNotifier && participantNotifier->value())
    data.senderName = participantNotifier->value()->displayName;
  for (const auto& attachment : message->attachments.value_or(std::vector<AttachmentModel>{})) {
    // An attachment without a path is left out.
    if (const auto path = attachment.absolutePath())
      data.attachments.push_back({*path, attachmentType(attachment)});
  }
  return data;
}

QDateTime dateOf(const ChatItemState& item) {
  return std::visit(
      [](const auto& kind) -> QDateTime {
        // A further row kind needs a `date` field or its own branch here, else this does not
        // compile.
        if constexpr (std::is_same_v<std::decay_t<decltype(kind)>, MessageChatItem>) {
          return kind.date();
        } else {
          return kind.date;
        }
      },
      item);
}

// The answer points into `item` and is valid only while that item stays in place.
const TemporaryMessageChatItem* temporaryItemOf(const ChatItemState& item) {
  if (const auto* sending = std::get_if<SendingMessageChatItem>(&item)) return sending;
  return std::get_if<UnsentMessageChatItem>(&item);
}

}  // namespace lumra::imessage
