/*
 * Describes a forwarded message as a row whose own text is empty and whose content sits in the
 * reply slot, inside a forward box. The description is handed to the mixin's buildUnified, which
 * completes it and puts the widget in place.
 */
#include "telegram/module/message/telegram_forwarded_message.h"

#include "conversation/messages/unified_forwarded_message_widget.h"
#include "telegram/engine/tdlib/td_fields.h"
#include "telegram/engine/text/message_content_text.h"

namespace lumra::telegram {

using nlohmann::json;

TelegramForwardedMessage::TelegramForwardedMessage(TelegramMessageServices& services, json message,
                                                   std::optional<json> chat,
                                                   conversation::MessagePopoverController& popovers,
                                                   TelegramMessageReactionsDependency& reactions,
                                                   QWidget* parent)
    : TelegramMessageMixin(services, std::move(message), std::move(chat), popovers, reactions,
                           parent) {
  // Called here and not in the mixin's constructor, where the virtual unifiedMessage would not yet
  // reach this class.
  buildUnified();
}

void TelegramForwardedMessage::setMessage(json message, std::optional<json> chat) {
  // Stored before the build, which reads the new message and chat.
  setMessageAndChat(std::move(message), std::move(chat));
  buildUnified();
}

conversation::UnifiedMessage TelegramForwardedMessage::unifiedMessage() {
  // The group flag, reactions and status set here are placeholders that buildUnified overwrites;
  // it adds a reactions builder only when there are reactions.
  return conversation::UnifiedMessage{
      .messageId = core::TelegramObjectId(td::idOf(message())),
      .sender = getSender(),
      .showProfileInfo = true,
      .date = date(),
      .messageText = std::nullopt,
      .messageInGroup = false,
      .onReply = [] {},
      .reactions = {},
      .reactionsBuilder = {},
      .attachmentsBuilder = {},
      .replyBuilder = [this](const conversation::MessageRowContext& context) -> QWidget* {
        // value() returns a copy, which the reference keeps alive until the builder returns.
        const json& content = message().value("content", json::object());
        const bool isText = td::typeOf(content) == "messageText";
        // A text is passed as a string without a view, any other content as a view without a
        // string.
        return new conversation::UnifiedForwardedMessageWidget(
            _services.rows, isText ? StringMessageContent::plainTextSync(content) : std::nullopt,
            getForwardedMessageSender(),
            isText ? nullptr : attachments(isOutgoing(), content, context.parent), context.parent);
      },
      .statusBuilder = {},
  };
}

}  // namespace lumra::telegram
