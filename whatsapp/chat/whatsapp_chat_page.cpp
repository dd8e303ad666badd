/*
 * Keeps a chat view on screen for as long as its dialog entity lives. A client change subscribes
 * to the dialogs repository of the moment, and a change in that repository runs refresh, which
 * swaps a view of a disposed dialog for a new one once the chat is cached again.
 */
#include "whatsapp/chat/whatsapp_chat_page.h"

#include <QVBoxLayout>

#include "whatsapp/chat/whatsapp_chat_view.h"
#include "whatsapp/module/whatsapp_chat_module.h"
#include "whatsapp/module/whatsapp_wid.h"

namespace lumra::whatsapp {

WhatsappChatPage::WhatsappChatPage(WhatsappChatServices& services, const QString& dialogId,
                                   bool showInput,
                                   conversation::SendLaterMessagesVisibilityState* visibility,
                                   QWidget* parent)
    : QWidget(parent),
      _services(services),
      _module(services.conversation.aggregator.getModule<WhatsappChatModule>()),
      _chatId(core::UnifiedObjectId::fromValue<WhatsappWid>(dialogId).nativeValue()),
      _showInput(showInput),
      _visibility(visibility) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // Built without asking the repository first, so a chat that is not loaded throws out of the
  // constructor.
  buildView();
  _clientChanges = _module.clientChanges().addListener([this] { followDialogs(); });
  followDialogs();
}

void WhatsappChatPage::followDialogs() {
  auto* dialogs = _module.dialogsRepository();
  // Replaces the subscription to the previous client's repository; with no repository there is
  // nothing to follow.
  _dialogsChanges = dialogs ? dialogs->dialogs().listen([this](const auto&) { refresh(); })
                            : core::Subscription();
  refresh();
}

// The entity, its message list and their attachments hold on to the client and the media
// cache of their start: once disposed, they are not read again.
void WhatsappChatPage::refresh() {
  if (_view && !_view->wm().dialog().isDisposed()) return;
  // The pointer is cleared before the delete, so `showsChat` is already false while the view is
  // torn down.
  delete std::exchange(_view, nullptr);
  auto* dialogs = _module.dialogsRepository();
  if (dialogs && dialogs->getCachedDialogById(toObjectId(_chatId))) buildView();
}

void WhatsappChatPage::buildView() {
  _view = new WhatsappChatView(_services, _chatId, _showInput, _visibility, this);
  layout()->addWidget(_view);
  setFocusProxy(_view);
}

}  // namespace lumra::whatsapp
