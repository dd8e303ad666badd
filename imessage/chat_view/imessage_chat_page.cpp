/*
 * Wraps one chat view in a page without margins, after turning the dialog id's text into the typed
 * id the view takes.
 */
#include "imessage/chat_view/imessage_chat_page.h"

#include <QVBoxLayout>

#include "imessage/chat_view/imessage_chat_view.h"

namespace lumra::imessage {

IMessageChatPage::IMessageChatPage(IMessageChatServices services, const QString& dialogId,
                                   bool showInput,
                                   conversation::SendLaterMessagesVisibilityState* visibility,
                                   QWidget* parent)
    : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  _view = new IMessageChatView(services,
                               core::UnifiedObjectId::fromValue<IMessageObjectId>(dialogId),
                               showInput, visibility, this);
  layout->addWidget(_view);
  // Focus given to the page goes to the view, whose key handling then gets the keys.
  setFocusProxy(_view);
}

}  // namespace lumra::imessage
