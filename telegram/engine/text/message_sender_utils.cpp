/*
 * Tells who a message sender is and turns TDLib ids and times into usable values. A sender is
 * either a user or a chat, told apart by its type; isMe and title read the id from it and pass on
 * to a small coroutine for that case. Those two use the providers they are given, while TdlibIds
 * goes through the current account.
 */
#include "telegram/engine/text/message_sender_utils.h"

#include "core/errors.h"
#include "telegram/engine/accounts/current_account.h"
#include "telegram/engine/accounts/tdlib_user_manager.h"
#include "telegram/engine/providers/chats_provider.h"
#include "telegram/engine/providers/entity_providers.h"
#include "telegram/engine/providers/options_provider.h"
#include "telegram/engine/tdlib/td_fields.h"
#include "telegram/engine/text/message_content_text.h"
#include "telegram/engine/text/td_text.h"

namespace lumra::telegram {

using nlohmann::json;

namespace {
constexpr qint64 kLatestMilliseconds = 8'640'000'000'000'000;

// A missing my_id option, or one that does not hold an integer, gives false.
QCoro::Task<bool> isMyId(OptionsProvider& options, std::int64_t userId) {
  auto reading = options.getMaybeCached("my_id");
  const auto myId = co_await std::move(reading);
  const auto* id = myId ? std::get_if<std::int64_t>(&*myId) : nullptr;
  co_return id && *id == userId;
}

QCoro::Task<bool> no() {
  co_return false;
}

// A failed fetch is not caught, so it reaches whoever awaits the title.
QCoro::Task<std::optional<QString>> userName(UsersProvider& users, std::int64_t userId) {
  auto getting = users.getUser(userId);
  const json user = co_await std::move(getting);
  co_return DisplayUserName::displayName(user);
}

QCoro::Task<std::optional<QString>> chatTitle(ChatsProvider& chats, std::int64_t chatId) {
  auto getting = chats.getChat(chatId);
  const json chat = co_await std::move(getting);
  co_return td::textAt(chat, {"title"});
}

QCoro::Task<std::optional<QString>> nothing() {
  co_return std::nullopt;
}
}  // namespace

// Not a coroutine itself: the id is copied out of sender before isMyId starts, so nothing refers
// to sender after the return. A chat as sender gives false.
QCoro::Task<bool> MessageSenderUtils::isMe(OptionsProvider& options, json sender) {
  if (td::typeOf(sender) != "messageSenderUser") return no();
  return isMyId(options, td::int64Field(sender, "user_id"));
}

QCoro::Task<std::optional<QString>> MessageSenderUtils::title(UsersProvider& users,
                                                              ChatsProvider& chats, json sender) {
  if (td::typeOf(sender) == "messageSenderChat") return chatTitle(chats, td::chatIdOf(sender));
  if (td::typeOf(sender) == "messageSenderUser")
    return userName(users, td::int64Field(sender, "user_id"));
  // Any other type of sender has no title, which differs from an empty one.
  return nothing();
}

QCoro::Task<json> TdlibIds::asUser(std::int64_t userId) {
  auto getting = CurrentAccount::instance().user().providers().users.getUser(userId);
  co_return co_await std::move(getting);
}

QCoro::Task<json> TdlibIds::asChat(std::int64_t chatId) {
  auto getting = CurrentAccount::instance().user().providers().chats.getChat(chatId);
  co_return co_await std::move(getting);
}

QDateTime TdlibDate::asDate(qint64 seconds) {
  // Checked before the multiplication below, so that seconds * 1000 cannot overflow. The bounds
  // are 8,640,000,000,000 seconds either side of the epoch, both still accepted.
  if (seconds > kLatestMilliseconds / 1000 || seconds < -kLatestMilliseconds / 1000)
    throw core::RangeError("Date out of range: " + std::to_string(seconds));
  return QDateTime::fromMSecsSinceEpoch(seconds * 1000).toLocalTime();
}

}  // namespace lumra::telegram
