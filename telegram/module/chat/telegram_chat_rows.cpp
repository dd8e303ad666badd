#include "telegram/module/chat/telegram_chat_rows.h"

namespace lumra::telegram {

namespace {

// Senders are the same user or the same chat.
bool sameSender(const nlohmann::json& a, const nlohmann::json& b) {
  static const nlohmann::json kNone = nlohmann::json::object();
  // References: `value` would copy each sender.
  const auto senderOf = [](const nlohmann::json& message) -> const nlohmann::json& {
    const auto found = message.find("sender_id");
    return found != message.end() && found->is_object() ? *found : kNone;
  };
  const auto& left = senderOf(a);
  const auto& right = senderOf(b);
  return left.value("@type", "") == right.value("@type", "") &&
         left.value("user_id", std::int64_t(0)) == right.value("user_id", std::int64_t(0)) &&
         left.value("chat_id", std::int64_t(0)) == right.value("chat_id", std::int64_t(0));
}

}  // namespace

QDateTime telegramMessageDate(const nlohmann::json& message) {
  return QDateTime::fromSecsSinceEpoch(message.value("date", std::int64_t(0))).toLocalTime();
}

TelegramChatRowFrame telegramChatRowFrame(const nlohmann::json& message,
                                          const nlohmann::json* older, std::size_t index,
                                          int unreadCount) {
  TelegramChatRowFrame frame;
  frame.showDateSeparator =
      !older || telegramMessageDate(*older).date() != telegramMessageDate(message).date();
  frame.showNewMessages = showsNewMessagesBand(index, unreadCount);
  frame.showProfileInfo = frame.showDateSeparator || !sameSender(*older, message);
  return frame;
}

}  // namespace lumra::telegram
