/*
 * Reads a page of chats in two ways that fill the same fields, so the two can be timed against
 * each other. Both fetch the chats first and then, chat by chat, look for the newest message that
 * counts as read, derive the done time from it and count the messages after that time; each step
 * feeds the next, so the order is fixed. One way leaves these reads to MessagesQueries, the other
 * runs the SQL written here and also fetches the last message separately for each chat. The rule
 * for the done time is shared.
 */
#include "baseline_chats_page.h"

#include "imessage/db_queries/attachments_queries.h"
#include "imessage/db_queries/chats_queries.h"
#include "imessage/db_queries/messages_queries.h"
#include "imessage/db_queries/query_rows.h"
#include "imessage/models/date_time_hook.h"

namespace lumra::imessage {

namespace {

using core::db::Connection;

// As the dialogs decide it, without the local done times.
QDateTime doneTime(const ChatModel& chat, const std::optional<QDateTime>& newest) {
  // The later of the two times wins, and one alone is taken as it is. With neither, the start of
  // 1970 in local time is returned, so callers always have a time to count from.
  const auto& lastRead = chat.lastReadMessageTimestamp;
  if (!lastRead && !newest) return QDateTime(QDate(1970, 1, 1), QTime(0, 0), Qt::LocalTime);
  if (lastRead && newest) return *lastRead > *newest ? *lastRead : *newest;
  return lastRead ? *lastRead : *newest;
}

std::optional<MessageModel> baselineLastMessage(Connection& db, const QString& guid) {
  const auto ids = MessagesQueries::getChatRowIdsByGuid(db, guid);
  // A guid may belong to several chat rows, so the IN list gets one mark per id: three ids give
  // "?, ?, ?".
  if (ids.empty()) return std::nullopt;
  QStringList marks;
  for (std::size_t i = 0; i < ids.size(); ++i) marks << "?";
  auto statement = db.prepare(
      ("SELECT message.*, message.guid as message_guid, message.ROWID AS message_id FROM message"
       " INNER JOIN chat_message_join cmj ON cmj.message_id = message.ROWID"
       " INNER JOIN chat ON cmj.chat_id = chat.ROWID WHERE chat.ROWID IN (" +
       marks.join(", ") + ") ORDER BY message.date DESC LIMIT 1;")
          .toStdString());
  // SQLite numbers its parameters from 1, so ids[0] is bound to parameter 1.
  for (std::size_t i = 0; i < ids.size(); ++i) statement.bind(static_cast<int>(i + 1), ids[i]);
  if (!statement.step()) return std::nullopt;
  auto message = MessageModel::fromRow(Row::read(statement));
  return message.withAttachments(AttachmentsQueries::getAttachments(
      db, message.messageId.value_or(message.rawRowId.value_or(0))));
}

std::optional<QDateTime> baselineLastRead(Connection& db, const QString& guid,
                                          const std::optional<QDateTime>& lowerBound) {
  // Integer division drops the last six digits on both sides, so a message within the same
  // 1,000,000 units as the bound is not newer: 5,999,999 and 5,000,000 both become 5. A missing
  // bound is compared as 0.
  auto statement = db.query(
      "SELECT message.date FROM message"
      " INNER JOIN chat_message_join cmj ON cmj.message_id = message.ROWID"
      " INNER JOIN chat ON cmj.chat_id = chat.ROWID"
      " WHERE chat.guid = ?"
      " AND (message.is_from_me = 1 OR message.handle_id == 0 OR message.date_read != 0"
      " OR message.is_read = 1 OR message.is_system_message = 1 OR message.is_emote = 1"
      " OR message.is_empty = 1 OR message.is_delayed = 1 OR message.is_sent = 1"
      " OR message.group_title != '')"
      " AND message.date/1000000 > ?/1000000"
      " ORDER BY message.date DESC LIMIT 1",
      guid, DateTimeHook::afterEncode(lowerBound).value_or(0));
  if (!statement.step()) return std::nullopt;
  return Row::read(statement).messagesTime("date");
}

std::int64_t baselineCount(Connection& db, const QString& guid, const QDateTime& time) {
  auto statement = db.query(
      "SELECT COUNT(*) as count FROM message"
      " INNER JOIN chat_message_join cmj ON cmj.message_id = message.ROWID"
      " INNER JOIN chat ON cmj.chat_id = chat.ROWID"
      " WHERE chat.guid = ? AND message.date/1000000 > ?/1000000",
      guid, DateTimeHook::afterEncode(time));
  // COUNT without GROUP BY yields one row even when nothing matches, so the count is then 0 and
  // the step needs no check.
  statement.step();
  return statement.get<std::int64_t>(0);
}

std::vector<ChatModel> withoutMessages(Connection& db, std::int64_t offset, std::int64_t limit) {
  // The last message is switched off because the baseline reads it itself; otherwise its cost
  // would be measured twice.
  return ChatsQueries::getChats(db, {.withParticipants = false,
                                     .withLastMessage = false,
                                     .offset = offset,
                                     .limit = limit})
      .items;
}

}  // namespace

std::vector<ChatModel> chatsPage(Connection& db, std::int64_t offset, std::int64_t limit) {
  auto chats = ChatsQueries::getChats(db, {.withParticipants = false, .offset = offset, .limit = limit}).items;
  for (auto& chat : chats) {
    const auto newest =
        MessagesQueries::getLastReadMessageTimestamp(db, chat.guid, chat.lastReadMessageTimestamp);
    // Set before the count below, which dereferences it.
    chat.lastDoneMessageTimestamp = doneTime(chat, newest);
    chat.unreadCount =
        MessagesQueries::getMessagesCountAfterDate(db, chat.guid, *chat.lastDoneMessageTimestamp);
  }
  return chats;
}

std::vector<ChatModel> baselineChatsPage(Connection& db, std::int64_t offset, std::int64_t limit) {
  auto chats = withoutMessages(db, offset, limit);
  for (auto& chat : chats) {
    chat.lastMessage = baselineLastMessage(db, chat.guid);
    const auto newest = baselineLastRead(db, chat.guid, chat.lastReadMessageTimestamp);
    chat.lastDoneMessageTimestamp = doneTime(chat, newest);
    chat.unreadCount = baselineCount(db, chat.guid, *chat.lastDoneMessageTimestamp);
  }
  return chats;
}

}  // namespace lumra::imessage
