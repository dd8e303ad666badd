#pragma once

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>

#include "core/observable.h"
#include "telegram/engine/providers/messages_provider.h"
#include "telegram/module/messages/account_sources.h"
#include "telegram/module/messages/telegram_reply_to_state.h"

namespace lumra::telegram {

// One message of a chat's list, following its own later changes: content, content opened,
// edits and interaction info. Every change notifies, even one that leaves the value as it was.
// A replying message carries the loader of its quote.
// GUI thread only.
class TelegramMessageState : public core::ChangeNotifier {
 public:
  TelegramMessageState(const AccountSources& sources, std::int64_t chatId, nlohmann::json message);

  const nlohmann::json& value() const { return _message; }
  std::int64_t id() const { return _id; }
  std::int64_t chatId() const { return _chatId; }
  // Null unless the message replies to something.
  TelegramReplyToState* replyToState() const { return _replyToState.get(); }

  void dispose() override;

 private:
  void apply(const MessageUpdate& item);

  std::int64_t _chatId;
  nlohmann::json _message;
  // Read once: the chat view asks every loaded message for it at every change of the list.
  std::int64_t _id;
  std::unique_ptr<TelegramReplyToState> _replyToState;
  core::Subscription _updates;
};

}  // namespace lumra::telegram
