#pragma once

#include <QDateTime>
#include <cstddef>
#include <nlohmann/json.hpp>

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

// Whether the message at `index` (newest first) is the oldest of `unreadCount` unread ones.
inline bool showsNewMessagesBand(std::size_t index, int unreadCount) {
  return unreadCount > 0 && std::size_t(unreadCount) == index + 1;
}

// The frame of the message at `index`, newest first, whose older neighbour is `older` (null for
// the oldest loaded).
TelegramChatRowFrame telegramChatRowFrame(const nlohmann::json& message,
                                          const nlohmann::json* older, std::size_t index,
                                          int unreadCount);

// A TDLib message's date as local time.
QDateTime telegramMessageDate(const nlohmann::json& message);

}  // namespace lumra::telegram
