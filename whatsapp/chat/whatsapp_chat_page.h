#pragma once

#include <QWidget>

#include "core/observable.h"
#include "whatsapp/chat/whatsapp_chat_services.h"
#include "whatsapp/models/wid_model.h"

namespace lumra::whatsapp {

class WhatsappChatModule;
class WhatsappChatView;

// What the chat pane shows for a WhatsApp dialog: the chat view of the dialog id's text form
// (a chat id), with or without its input; the compose editor shows it without. The view goes
// with the dialog it shows once the module lets go of it (a sign-out, a new start), and a new
// one comes as soon as the module lists the chat again. Throws when the chat is not loaded.
class WhatsappChatPage final : public QWidget {
  Q_OBJECT
 public:
  WhatsappChatPage(WhatsappChatServices& services, const QString& dialogId, bool showInput,
                   conversation::SendLaterMessagesVisibilityState* visibility,
                   QWidget* parent = nullptr);

  // Only while `showsChat`.
  WhatsappChatView& view() const { return *_view; }
  bool showsChat() const { return _view != nullptr; }

 private:
  void followDialogs();
  void refresh();
  void buildView();

  WhatsappChatServices& _services;
  WhatsappChatModule& _module;
  WidModel _chatId;
  bool _showInput;
  conversation::SendLaterMessagesVisibilityState* _visibility;
  WhatsappChatView* _view = nullptr;
  core::Subscription _clientChanges;
  core::Subscription _dialogsChanges;
};

}  // namespace lumra::whatsapp
