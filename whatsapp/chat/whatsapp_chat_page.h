#pragma once

#include <QWidget>

#include "whatsapp/chat/whatsapp_chat_services.h"

namespace lumra::whatsapp {

class WhatsappChatView;

// What the chat pane shows for a WhatsApp dialog: the chat view of the dialog id's text form
// (a chat id), with or without its input; the compose editor shows it without.
// Throws when the chat is not loaded.
class WhatsappChatPage final : public QWidget {
  Q_OBJECT
 public:
  WhatsappChatPage(WhatsappChatServices& services, const QString& dialogId, bool showInput,
                   conversation::SendLaterMessagesVisibilityState* visibility,
                   QWidget* parent = nullptr);

  WhatsappChatView& view() const { return *_view; }

 private:
  WhatsappChatView* _view;
};

}  // namespace lumra::whatsapp
