#pragma once

#include "telegram/module/message/telegram_message_mixin.h"

namespace lumra::telegram {

// The row of a message forwarded from elsewhere: the one who forwarded it as author, and the
// origin with the text or content view in a forward box. It cannot be replied to: "Reply" and
// a double click do nothing. GUI thread only.
class TelegramForwardedMessage final : public TelegramMessageMixin {
  Q_OBJECT
 public:
  TelegramForwardedMessage(TelegramMessageServices& services, nlohmann::json message,
                           std::optional<nlohmann::json> chat,
                           conversation::MessagePopoverController& popovers,
                           TelegramMessageReactionsDependency& reactions,
                           QWidget* parent = nullptr);

  void setMessage(nlohmann::json message, std::optional<nlohmann::json> chat);

 protected:
  conversation::UnifiedMessage unifiedMessage() override;
};

}  // namespace lumra::telegram
