#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

#include "core/db/connection.h"

namespace lumra::imessage {

// Looks in `chat.db` for what a send became, for sends whose outcome is not known. Runs on the
// query worker.
struct SentMessageLookup {
  // A send is looked for soon after it went: among this many of a chat's newest messages.
  static constexpr std::int64_t kRecentMessages = 30;
  // Of the newest chats, how many may be a group just composed.
  static constexpr std::int64_t kNewestChats = 5;

  // Whether the chat holds the user's own message of `text` dated at or after `since`, in the
  // thread `threadGuid` when one is given.
  static bool holdsSentMessage(core::db::Connection& db, const QString& chatGuid,
                               const QString& text, const std::optional<QString>& threadGuid,
                               const QDateTime& since);
  // The newest group of `members` members holding the user's own message of `text` since
  // `since`. Members are not compared: Messages keeps addresses in forms of its own.
  static std::optional<QString> findComposedGroup(core::db::Connection& db, qsizetype members,
                                                  const QString& text, const QDateTime& since);
};

}  // namespace lumra::imessage
