#pragma once

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/observable.h"
#include "telegram/module/messages/account_sources.h"
#include "telegram/module/messages/telegram_reply_to_state.h"

namespace lumra::telegram {

// Who sent a message, as far as telling two senders apart goes.
struct TelegramSenderKey {
  enum class Kind : std::uint8_t { none, user, chat, other };
  Kind kind = Kind::none;
  std::int64_t id = 0;

  static TelegramSenderKey of(const nlohmann::json& message);
  bool operator==(const TelegramSenderKey&) const = default;
};

// One message of a chat's list, taking its later changes from its chat's list: content, content
// opened, edits and interaction info. Every change notifies, even one that leaves the value as it
// was. A replying message carries the loader of its quote. A chat keeps thousands of these, so
// the message is held packed and unpacked when read; what the list reads of every message is
// kept beside it, and it follows no updates itself. GUI thread only.
class TelegramMessageState : public core::ChangeNotifier {
 public:
  // The TDLib update types `apply` takes.
  static const std::vector<std::string>& followedUpdates();

  TelegramMessageState(const AccountSources& sources, std::int64_t chatId,
                       const nlohmann::json& message);

  // The message as TDLib last gave it.
  nlohmann::json value() const;
  std::int64_t id() const { return _id; }
  std::int64_t chatId() const { return _chatId; }
  // Seconds since the epoch.
  std::int64_t date() const { return _date; }
  const TelegramSenderKey& sender() const { return _sender; }
  // Null unless the message replies to something.
  TelegramReplyToState* replyToState() const { return _replyToState.get(); }

  // Takes one of the followed updates about this message; nothing once disposed.
  void apply(const nlohmann::json& update);

  void dispose() override;

 private:
  void store(const nlohmann::json& message);

  std::int64_t _chatId;
  std::int64_t _id;
  std::int64_t _date = 0;
  TelegramSenderKey _sender;
  std::vector<std::uint8_t> _packed;
  std::unique_ptr<TelegramReplyToState> _replyToState;
};

}  // namespace lumra::telegram
