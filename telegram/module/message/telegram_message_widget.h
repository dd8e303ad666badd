#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>

#include "telegram/module/message/telegram_message_mixin.h"
#include "telegram/module/messages/telegram_reply_to_state.h"

namespace lumra::telegram {

class TelegramForwardedMessage;

// The row of one Telegram message: author, text or content view, quote, status and reactions
// in the shared message row; a forwarded message is shown by a `TelegramForwardedMessage`
// inside it. GUI thread only.
class TelegramMessageWidget final : public TelegramMessageMixin {
  Q_OBJECT
 public:
  // `chat` is none until loaded; `replyToState` is null unless the message replies. The
  // services, popovers, reply-to state and reactions outlive the row.
  TelegramMessageWidget(TelegramMessageServices& services, nlohmann::json message,
                        std::optional<nlohmann::json> chat,
                        conversation::MessagePopoverController& popovers,
                        TelegramReplyToState* replyToState,
                        TelegramMessageReactionsDependency& reactions,
                        std::function<void()> onReply, bool showProfileInfo = true,
                        QWidget* parent = nullptr);

  // The chat view's newer message or chat, or a new profile flag: the row is built again.
  void setMessage(nlohmann::json message, std::optional<nlohmann::json> chat, bool showProfileInfo);

  TelegramForwardedMessage* forwarded() const { return _forwarded; }
  conversation::UnifiedMessageWidget* unified() const override;
  TelegramMessageStatus* status() const override;

 protected:
  conversation::UnifiedMessage unifiedMessage() override;

 private:
  void build();

  TelegramReplyToState* _replyToState;
  std::function<void()> _onReply;
  bool _showProfileInfo;
  TelegramForwardedMessage* _forwarded = nullptr;
};

}  // namespace lumra::telegram
