#pragma once

#include <functional>
#include <optional>

#include "conversation/chat/chat_page_registry.h"
#include "telegram/module/chat/telegram_chat_services.h"

namespace lumra::telegram {

// Makes the chat pane build a `TelegramChatPage` for Telegram dialogs. `services` is asked at
// every build; while it has none (the module has not started) the pane's waiting page shows.
void registerTelegramChatPage(conversation::ChatPageRegistry& registry,
                              conversation::ConversationServices& conversation,
                              std::function<std::optional<TelegramChatServices>()> services);

}  // namespace lumra::telegram
