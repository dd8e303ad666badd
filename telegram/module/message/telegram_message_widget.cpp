/*
 * Builds the row of one message, either as the shared row or as a nested forwarded message. The
 * constructor and `setMessage` both store their data first and then call `build`, which starts
 * loading the quote and picks one of the two forms. For the shared row, `unifiedMessage` supplies
 * the text or content view and the quote. Once a nested forwarded message exists, `unified` and
 * `status` answer from it.
 */
#include "telegram/module/message/telegram_message_widget.h"

#include <QLayout>

#include "core/fire_and_forget.h"
#include "core/ui/chats_text_styles.h"
#include "core/ui/theme.h"
#include "telegram/engine/tdlib/td_fields.h"
#include "telegram/engine/text/message_content_text.h"
#include "telegram/module/message/message_reply_header.h"
#include "telegram/module/message/telegram_forwarded_message.h"

namespace lumra::telegram {

namespace {

using nlohmann::json;

// A `forward_info` that is null counts as not forwarded, just like a missing one.
bool isForwarded(const json& message) {
  const auto found = message.find("forward_info");
  return found != message.end() && found->is_object();
}

}  // namespace

TelegramMessageWidget::TelegramMessageWidget(TelegramMessageServices& services, json message,
                                             std::optional<json> chat,
                                             conversation::MessagePopoverController& popovers,
                                             TelegramReplyToState* replyToState,
                                             TelegramMessageReactionsDependency& reactions,
                                             std::function<void()> onReply, bool showProfileInfo,
                                             QWidget* parent)
    : TelegramMessageMixin(services, std::move(message), std::move(chat), popovers, reactions,
                           parent),
      _replyToState(replyToState),
      _onReply(std::move(onReply)),
      _showProfileInfo(showProfileInfo) {
  // Called here and not in the base constructor, because building the row needs `unifiedMessage`,
  // which is pure virtual there, and the members set above.
  build();
}

void TelegramMessageWidget::setMessage(json message, std::optional<json> chat,
                                       bool showProfileInfo) {
  // Must come before `build`, which reads the stored message and chat and not these parameters, by
  // now moved from.
  setMessageAndChat(std::move(message), std::move(chat));
  _showProfileInfo = showProfileInfo;
  build();
}

void TelegramMessageWidget::build() {
  if (_replyToState) {
    const auto& theme = core::ui::appTheme();
    // Started at every build and not waited for, so the row is built while the quote may still be
    // loading. Colour and text style are those of the theme at this moment.
    core::fireAndForget(_replyToState->loadReplyInfo(ReplyInfoContext{
                            .primaryColor = theme.colors.primary,
                            .normalStyle = core::ui::ChatsTextStyles(theme).message().message,
                            .messageOriginChannel = _services.messageOriginChannel,
                        }),
                        "telegram quote");
  }
  if (isForwarded(message())) {
    // The nested widget is made once and updated in place on later builds. The return below then
    // skips the shared row of this widget, so the message is not shown twice.
    if (_forwarded) {
      _forwarded->setMessage(message(), chat());
    } else {
      _forwarded =
          new TelegramForwardedMessage(_services, message(), chat(), _popovers, _reactions, this);
      layout()->addWidget(_forwarded);
    }
    return;
  }
  buildUnified();
}

conversation::UnifiedMessage TelegramMessageWidget::unifiedMessage() {
  const json& content = message().value("content", json::object());
  // Any content other than `messageText` goes to the content view and leaves `messageText` empty,
  // so a row has text or a view from here, not both.
  const bool hasView = td::typeOf(content) != "messageText";
  conversation::UnifiedMessage unified{
      .messageId = core::TelegramObjectId(td::idOf(message())),
      .sender = getSender(),
      .showProfileInfo = _showProfileInfo,
      .date = date(),
      .messageText = hasView ? std::nullopt : StringMessageContent::plainTextSync(content),
      .messageInGroup = false,
      .onReply = _onReply,
      .reactions = {},
      .reactionsBuilder = {},
      .attachmentsBuilder = {},
      .replyBuilder = {},
      .statusBuilder = {},
  };
  if (hasView) {
    // The builder captures this widget and reads the message when it is called, so it uses the
    // message stored at that time; it must not be called after the widget is gone.
    unified.attachmentsBuilder = [this](const conversation::MessageRowContext& context) {
      return attachments(isOutgoing(), message().value("content", json::object()), context.parent);
    };
  }
  if (_replyToState) {
    // Set only when there is a reply state, so the dereference inside is valid; the pointer does
    // not change after construction.
    unified.replyBuilder = [this](const conversation::MessageRowContext& context) {
      return new MessageReplyHeader(_services.rows, *_replyToState, context.theme, context.parent);
    };
  }
  return unified;
}

// Lets callers reach the row really on screen without asking whether the message was forwarded;
// `status` does the same.
conversation::UnifiedMessageWidget* TelegramMessageWidget::unified() const {
  return _forwarded ? _forwarded->unified() : TelegramMessageMixin::unified();
}

TelegramMessageStatus* TelegramMessageWidget::status() const {
  return _forwarded ? _forwarded->status() : TelegramMessageMixin::status();
}

}  // namespace lumra::telegram
