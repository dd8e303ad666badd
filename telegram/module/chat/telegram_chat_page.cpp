/*
 * Wraps one chat view in a page that fills itself with it, after turning the dialog id's text into
 * the numeric chat id the view works with.
 */
#include "telegram/module/chat/telegram_chat_page.h"

#include <QVBoxLayout>

#include "core/ids/telegram_object_id.h"
#include "telegram/module/chat/telegram_chat_view.h"

namespace lumra::telegram {

TelegramChatPage::TelegramChatPage(TelegramChatServices services, const QString& dialogId,
                                   bool showInput,
                                   conversation::SendLaterMessagesVisibilityState* visibility,
                                   QWidget* parent)
    : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  const auto chatId = core::UnifiedObjectId::fromValue<core::TelegramObjectId>(dialogId).nativeValue();
  _view = new TelegramChatView(services, chatId, showInput, visibility, this);
  layout->addWidget(_view);
  // Focus given to the page goes on to the view, which handles the keys.
  setFocusProxy(_view);
}

}  // namespace lumra::telegram
