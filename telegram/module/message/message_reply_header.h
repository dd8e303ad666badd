#pragma once

#include <QWidget>

#include "conversation/messages/current_message_theme.h"
#include "conversation/messages/message_row_services.h"
#include "telegram/module/messages/telegram_reply_to_state.h"

namespace lumra::telegram {

// The quote above a replying message: a placeholder until the quoted message is loaded, then
// its box, which jumps to the quoted message when it is one to jump to. Follows the state.
// GUI thread only.
class MessageReplyHeader final : public QWidget {
  Q_OBJECT
 public:
  MessageReplyHeader(conversation::MessageRowServices& services, TelegramReplyToState& state,
                     core::ValueNotifier<conversation::CurrentMessageTheme>& rowTheme,
                     QWidget* parent = nullptr);

  bool isLoaded() const { return _loaded; }

 private:
  void show(const std::optional<MessageReplyToInfo>& info);

  conversation::MessageRowServices& _services;
  core::ValueNotifier<conversation::CurrentMessageTheme>& _rowTheme;
  QWidget* _box = nullptr;
  bool _loaded = false;
  core::Subscription _subscription;
};

}  // namespace lumra::telegram
