#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

namespace lumra::telegram {

class ChatsProvider;
class OptionsProvider;
class UsersProvider;

// Questions about a TDLib messageSender, answered through the account's providers.
struct MessageSenderUtils {
  // Whether a user sender is the signed-in user ("my_id"); a chat sender never is, and is
  // answered without asking TDLib.
  static QCoro::Task<bool> isMe(OptionsProvider& options, nlohmann::json sender);
  // A chat's title or a user's display name; nothing for another kind of sender.
  static QCoro::Task<std::optional<QString>> title(UsersProvider& users, ChatsProvider& chats,
                                                   nlohmann::json sender);
};

// A TDLib user or chat by its id, asked of the current account; fails with TdlibCoreException
// when there is none or TDLib refuses.
struct TdlibIds {
  static QCoro::Task<nlohmann::json> asUser(std::int64_t userId);
  static QCoro::Task<nlohmann::json> asChat(std::int64_t chatId);
};

struct TdlibDate {
  // The local time of a TDLib date (seconds since 1970 UTC). RangeError past ±100,000,000
  // days.
  static QDateTime asDate(qint64 seconds);
};

}  // namespace lumra::telegram
