#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>

#include "core/observable.h"
#include "telegram/engine/providers/messages_provider.h"
#include "telegram/module/messages/account_sources.h"

namespace lumra::telegram {

// One message of a chat's list, following its own later changes: content, content opened,
// edits and interaction info. Every change notifies, even one that leaves the value as it was.
// GUI thread only.
class TelegramMessageState : public core::ChangeNotifier {
 public:
  TelegramMessageState(const AccountSources& sources, std::int64_t chatId, nlohmann::json message);

  const nlohmann::json& value() const { return _message; }
  std::int64_t id() const;
  std::int64_t chatId() const { return _chatId; }

  void dispose() override;

 private:
  void apply(const MessageUpdate& item);

  std::int64_t _chatId;
  nlohmann::json _message;
  core::Subscription _updates;
};

}  // namespace lumra::telegram
