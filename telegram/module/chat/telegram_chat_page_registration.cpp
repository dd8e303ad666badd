/*
 * Registers the builder of Telegram chat pages, which picks the real page or the waiting one each
 * time it is called.
 */
#include "telegram/module/chat/telegram_chat_page_registration.h"

#include "conversation/chat/pending_chat_page.h"
#include "telegram/module/chat/telegram_chat_page.h"

namespace lumra::telegram {

void registerTelegramChatPage(conversation::ChatPageRegistry& registry,
                              conversation::ConversationServices& conversation,
                              std::function<std::optional<TelegramChatServices>()> services) {
  // The builder owns its copy of `services` but holds `conversation` by reference, so that object
  // must outlive the registration.
  registry.registerPage(
      core::MessengerId::telegram,
      [&conversation, services = std::move(services)](
          QWidget* parent, const QString& dialogId, bool showInput,
          conversation::SendLaterMessagesVisibilityState* visibility) -> QWidget* {
        if (const auto current = services())
          return new TelegramChatPage(*current, dialogId, showInput, visibility, parent);
        // A waiting page is not swapped here once services appear; a later build gives the real
        // one.
        return new conversation::PendingChatPage(conversation, core::UnifiedObjectId::fromValue(dialogId),
                                                 visibility, parent);
      });
}

}  // namespace lumra::telegram
