#pragma once

#include <QCoroTask>
#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>

#include "conversation/messages/message_row_services.h"
#include "telegram/module/messages/account_sources.h"

namespace lumra::telegram {

class MessageContentViews;

// What the rows of one Telegram chat view read; the chat view makes it once and it outlives
// the rows.
struct TelegramMessageServices {
  conversation::MessageRowServices& rows;
  MessageContentViews& contents;
  AccountSources sources;
  // The dialogs repository's look-up of a channel's chat, for quotes of channel posts.
  std::function<QCoro::Task<std::optional<nlohmann::json>>(std::int64_t chatId)>
      messageOriginChannel;
};

}  // namespace lumra::telegram
