/*
 * Works out what surrounds a message row from the message, its older neighbour, its index and the
 * unread count.
 */
#include "telegram/module/chat/telegram_chat_rows.h"

namespace lumra::telegram {

TelegramRowFacts TelegramRowFacts::of(const nlohmann::json& message) {
  return {message.value("date", std::int64_t(0)), TelegramSenderKey::of(message)};
}

QDateTime telegramMessageDate(std::int64_t seconds) {
  return QDateTime::fromSecsSinceEpoch(seconds).toLocalTime();
}

TelegramChatRowFrame telegramChatRowFrame(const TelegramRowFacts& message,
                                          const TelegramRowFacts* older, std::size_t index,
                                          int unreadCount) {
  TelegramChatRowFrame frame;
  // Days are compared, not hours: 23:59 and 00:01 are two minutes apart and still get a separator.
  frame.showDateSeparator =
      !older || telegramMessageDate(older->date).date() != telegramMessageDate(message.date).date();
  frame.showNewMessages = showsNewMessagesBand(index, unreadCount);
  // Without an older message the separator is set, so the null `older` is not read here.
  frame.showProfileInfo = frame.showDateSeparator || !(older->sender == message.sender);
  return frame;
}

}  // namespace lumra::telegram
