/*
 * Finds out whether a text really went by reading the newest messages of a chat. The search for a
 * new group walks the newest chats and runs the same message check on those that fit.
 */
#include "imessage/module/sent_message_lookup.h"

#include <algorithm>

#include "imessage/chat_view/chat_item_state.h"
#include "imessage/db_queries/chats_queries.h"
#include "imessage/db_queries/messages_queries.h"

namespace lumra::imessage {

bool SentMessageLookup::holdsSentMessage(core::db::Connection& db, const QString& chatGuid,
                                         const QString& text,
                                         const std::optional<QString>& threadGuid,
                                         const QDateTime& since) {
  const auto recent =
      MessagesQueries::getMessages(db, {.chatGuid = chatGuid, .limit = kRecentMessages}).items;
  return std::ranges::any_of(recent, [&](const MessageModel& message) {
    // A message dated exactly at the start still counts. Without a thread guid a match in any
    // thread will do.
    return messageDate(message) >= since && confirmsSend(message, text) &&
           (!threadGuid || message.threadOriginatorGuid == threadGuid);
  });
}

std::optional<QString> SentMessageLookup::findComposedGroup(core::db::Connection& db,
                                                            qsizetype members, const QString& text,
                                                            const QDateTime& since) {
  for (const auto& chat : ChatsQueries::getChats(db, {.limit = kNewestChats}).items) {
    // The kind and the member count come first because they need no query; only chats that pass
    // cost a read of up to 30 messages.
    if (chat.isGroup() && chat.participants && std::ssize(*chat.participants) == members &&
        holdsSentMessage(db, chat.guid, text, std::nullopt, since))
      return chat.guid;
  }
  return std::nullopt;
}

}  // namespace lumra::imessage
