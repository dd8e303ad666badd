#pragma once

#include <QWidget>

#include "conversation/chat/send_later_messages_visibility_state.h"
#include "telegram/module/chat/telegram_chat_services.h"

namespace lumra::telegram {

class TelegramChatView;

// The chat page of a Telegram dialog, named by its id's text: the chat view of that chat.
class TelegramChatPage final : public QWidget {
  Q_OBJECT
 public:
  // TypeError when the text is not a Telegram id.
  TelegramChatPage(TelegramChatServices services, const QString& dialogId, bool showInput,
                   conversation::SendLaterMessagesVisibilityState* visibility,
                   QWidget* parent = nullptr);

  TelegramChatView& view() const { return *_view; }

 private:
  TelegramChatView* _view;
};

}  // namespace lumra::telegram
