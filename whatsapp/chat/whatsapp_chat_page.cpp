#include "whatsapp/chat/whatsapp_chat_page.h"

#include <QVBoxLayout>

#include "whatsapp/chat/whatsapp_chat_view.h"
#include "whatsapp/module/whatsapp_wid.h"

namespace lumra::whatsapp {

WhatsappChatPage::WhatsappChatPage(WhatsappChatServices& services, const QString& dialogId,
                                   bool showInput,
                                   conversation::SendLaterMessagesVisibilityState* visibility,
                                   QWidget* parent)
    : QWidget(parent),
      _view(new WhatsappChatView(services,
                                 core::UnifiedObjectId::fromValue<WhatsappWid>(dialogId).nativeValue(),
                                 showInput, visibility, this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(_view);
  setFocusProxy(_view);
}

}  // namespace lumra::whatsapp
