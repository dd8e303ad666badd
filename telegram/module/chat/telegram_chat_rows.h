#pragma once

#include <QDateTime>
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>

#include "telegram/module/messages/telegram_message_state.h"

namespace lumra::telegram {

// What stands around one message of the chat view, given the loaded messages newest first.
struct TelegramChatRowFrame {
  // A day separator above the message: it is the oldest loaded or the older one is of another
  // local day.
  bool showDateSeparator = false;
  // The new-messages band on top: the message is the oldest unread.
  bool showNewMessages = false;
  // The author's avatar and name: a new day or another sender than the older message's.
  bool showProfileInfo = false;

  bool operator==(const TelegramChatRowFrame&) const = default;
};

// What a row's frame reads of its message.
struct TelegramRowFacts {
  // Seconds since the epoch.
  std::int64_t date = 0;
  TelegramSenderKey sender;

  static TelegramRowFacts of(const nlohmann::json& message);
  static TelegramRowFacts of(const TelegramMessageState& message) {
    return {message.date(), message.sender()};
  }
};

// Whether the message at `index` (newest first) is the oldest of `unreadCount` unread ones.
inline bool showsNewMessagesBand(std::size_t index, int unreadCount) {
  return unreadCount > 0 && std::size_t(unreadCount) == index + 1;
}

// The frame of the message at `index`, newest first, whose older neighbour is `older` (null for
// the oldest loaded).
TelegramChatRowFrame telegramChatRowFrame(const TelegramRowFacts& message,
                                          const TelegramRowFacts* older, std::size_t index,
                                          int unreadCount);

// A TDLib message date (seconds since the epoch) as local time.
QDateTime telegramMessageDate(std::int64_t seconds);

}  // namespace lumra::telegram
