#pragma once

#include <QWidget>

#include "conversation/chat/send_later_messages_visibility_state.h"
#include "imessage/chat_view/imessage_chat_services.h"

namespace lumra::imessage {

class IMessageChatView;

// The chat page of an iMessage dialog, named by its id's text: the chat view of that chat.
class IMessageChatPage final : public QWidget {
  Q_OBJECT
 public:
  // TypeError when the text is not an iMessage id.
  IMessageChatPage(IMessageChatServices services, const QString& dialogId, bool showInput,
                   conversation::SendLaterMessagesVisibilityState* visibility,
                   QWidget* parent = nullptr);

  IMessageChatView& view() const { return *_view; }

 private:
  IMessageChatView* _view;
};

}  // namespace lumra::imessage
