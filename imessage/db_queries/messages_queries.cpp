/*
 * Reads messages, dates and counts with SQL, through the chat_message_join table or straight from
 * the message table. The listing and the last-message lookup first turn a chat guid into the row
 * ids of its twin chats, then select through the join and build a MessageModel from each row;
 * handles, attachments and thread originators come from further queries on the same connection.
 * The read timestamp and the count after a date match only the chat with exactly the given guid,
 * and the reaction and reply checks look at no chat.
 */
#include "imessage/db_queries/messages_queries.h"

#include <array>
#include <set>

#include "imessage/db_queries/attachments_queries.h"
#include "imessage/db_queries/participants_queries.h"
#include "imessage/db_queries/query_rows.h"
#include "imessage/models/date_time_hook.h"

namespace lumra::imessage {

namespace {

constexpr std::array<const char*, 4> kTwinPrefixes = {"iMessage;-;", "RCS;-;", "SMS;-;",
                                                      "iMessageLite;-;"};
constexpr const char* kMessageColumns =
    "message.*, message.guid as message_guid, message.ROWID AS message_id";

// The first date whose millisecond comes after the one of `date`: dates compare by millisecond.
std::int64_t nextMillisecond(std::int64_t date) {
  // For example, 1500000 and 1999999 both give 2000000, while 2000000 gives 3000000: a date on a
  // whole millisecond still moves on to the next one.
  return date < 0 ? date - date % 1000000 : (date / 1000000 + 1) * 1000000;
}

// Falls back to the raw row id, then to 0. getMessages drops duplicates by this value, so messages
// with neither id would count as one.
std::int64_t idOf(const MessageModel& message) {
  return message.messageId.value_or(message.rawRowId.value_or(0));
}

std::optional<HandleModel> handleOf(const MessageModel& message,
                                    const std::vector<HandleModel>& handles) {
  for (const auto& handle : handles) {
    if (handle.rowId == message.handleId) return handle;
  }
  return std::nullopt;
}

std::int64_t countOf(core::db::Statement& statement) {
  return statement.step() ? statement.get<std::int64_t>(0) : 0;
}

// Goes up one level only: getMessageByGuid does not load the originator's own originator, so a
// chain of replies cannot recurse. The field stays unset when the originator is not in the
// database.
void loadThreadOriginator(core::db::Connection& db, MessageModel& message) {
  if (!message.threadOriginatorGuid) return;
  if (auto originator = MessagesQueries::getMessageByGuid(db, *message.threadOriginatorGuid,
                                                          true, true)) {
    message.threadOriginatorMessage.value =
        std::make_shared<const MessageModel>(std::move(*originator));
  }
}

}  // namespace

std::vector<std::int64_t> MessagesQueries::getChatRowIdsByGuid(core::db::Connection& db,
                                                               const QString& chatGuid) {
  std::optional<core::db::Statement> statement;
  for (const char* prefix : kTwinPrefixes) {
    if (!chatGuid.startsWith(QLatin1String(prefix))) continue;
    // "RCS;-;abc" gives "abc". The guid itself stays in the list below because the three fixed
    // prefixes leave out "iMessage;-;"; a guid with one of those three is listed twice, which IN
    // still matches once.
    const QString address = chatGuid.mid(chatGuid.indexOf(";-;") + 3);
    statement = db.query("SELECT ROWID FROM chat WHERE guid IN (?, ?, ?, ?)", chatGuid,
                         "SMS;-;" + address, "iMessageLite;-;" + address, "RCS;-;" + address);
    break;
  }
  // Other guids, such as those of group chats, have no twins and are matched exactly.
  if (!statement) statement = db.query("SELECT ROWID FROM chat WHERE guid = ?", chatGuid);
  std::vector<std::int64_t> ids;
  while (statement->step()) ids.push_back(statement->get<std::int64_t>(0));
  return ids;
}

GetDataResult<MessageModel> MessagesQueries::getMessages(core::db::Connection& db,
                                                         const GetMessagesParams& params) {
  const auto chatIds = getChatRowIdsByGuid(db, params.chatGuid);
  if (chatIds.empty()) return {};
  std::string sql = std::string("SELECT ") + kMessageColumns +
                    " FROM chat_message_join cmj"
                    // An inner join: a join row whose message was deleted is no message.
                    " INNER JOIN message ON message.ROWID = cmj.message_id"
                    " WHERE cmj.chat_id IN (" + placeholders(chatIds.size()) + ")";
  // Both bounds are exclusive, so messages with the same date as the bound message are left out. A
  // guid that matches no message makes the subquery NULL, the comparison is then never true, and
  // the page is empty.
  if (params.newerThanGuid) {
    sql += " AND cmj.message_date > (select date from message where guid=?)";
  }
  if (params.olderThanGuid) {
    sql += " AND cmj.message_date < (select date from message where guid=?)";
  }
  // The join's own copy of the date walks its index in order; sorting by message.date would
  // read and sort every message of the chat first.
  sql += params.order.toUpper() == "ASC" ? " ORDER BY cmj.message_date ASC"
                                         : " ORDER BY cmj.message_date DESC";
  sql += " LIMIT ? OFFSET ?";
  auto statement = db.prepare(sql);
  // The values must be bound in the order their placeholders were appended: chat ids, newer bound,
  // older bound, limit, offset.
  int index = bindEach(statement, 1, chatIds);
  if (params.newerThanGuid) statement.bind(index++, *params.newerThanGuid);
  if (params.olderThanGuid) statement.bind(index++, *params.olderThanGuid);
  // SQLite takes a negative LIMIT as no limit, so a limit of zero or less returns everything after
  // the offset.
  statement.bind(index++, params.limit > 0 ? params.limit : std::int64_t{-1});
  statement.bind(index, params.offset);

  // A message joined to two twins comes twice; the first stays.
  std::vector<MessageModel> messages;
  // LIMIT and OFFSET have already counted the join rows by now, so a page may hold fewer messages
  // than the limit without being the last.
  std::set<std::int64_t> seen;
  for (auto& message : readRecords<MessageModel>(statement)) {
    if (seen.insert(idOf(message)).second) messages.push_back(std::move(message));
  }

  // Handles are fetched in one call for the whole page, each id once, instead of once per message.
  std::set<std::int64_t> handleIds;
  for (const auto& message : messages) handleIds.insert(message.handleId);
  const auto handles = ParticipantsQueries::getParticipantsByIds(db, handleIds).items;
  for (auto& message : messages) {
    message.handle = handleOf(message, handles);
    if (message.cacheHasAttachments.value_or(false)) {
      auto attachments = AttachmentsQueries::getAttachments(db, idOf(message));
      if (!attachments.empty()) message = message.withAttachments(std::move(attachments));
    }
    // Comes after the attachments, because that step may replace the whole message object.
    loadThreadOriginator(db, message);
  }
  return {std::move(messages), 0};
}

std::optional<MessageModel> MessagesQueries::getMessageByGuid(core::db::Connection& db,
                                                              const QString& guid,
                                                              bool withAttachments,
                                                              bool withParticipants) {
  auto statement = db.query(std::string("SELECT ") + kMessageColumns +
                                " FROM message WHERE message.guid = ? LIMIT 1;",
                            guid);
  // The lookup needs no join row, so a message that belongs to no chat is found too.
  if (!statement.step()) return std::nullopt;
  auto message = MessageModel::fromRow(Row::read(statement));
  if (withParticipants) {
    message.handle =
        handleOf(message, ParticipantsQueries::getParticipantsByIds(db, {message.handleId}).items);
  }
  if (withAttachments) {
    message = message.withAttachments(AttachmentsQueries::getAttachments(db, idOf(message)));
  }
  return message;
}

// Considers the twins together and returns the newest message among them. The handle is not filled
// in here, unlike in getMessages, and attachments are loaded on request without looking at the
// message's attachment flag.
std::optional<MessageModel> MessagesQueries::getChatLastMessage(core::db::Connection& db,
                                                                const QString& chatGuid,
                                                                bool withAttachments) {
  const auto chatIds = getChatRowIdsByGuid(db, chatGuid);
  if (chatIds.empty()) return std::nullopt;
  // Newest first through the join's (chat_id, message_date) index: sorting the chat's messages
  // by their own date reads every one of them.
  auto statement = db.prepare(std::string("SELECT ") + kMessageColumns +
                              " FROM chat_message_join cmj"
                              " INNER JOIN message ON cmj.message_id = message.ROWID"
                              " WHERE cmj.chat_id IN (" + placeholders(chatIds.size()) + ")"
                              " ORDER BY cmj.message_date DESC LIMIT 1;");
  bindEach(statement, 1, chatIds);
  if (!statement.step()) return std::nullopt;
  auto message = MessageModel::fromRow(Row::read(statement));
  if (withAttachments) {
    message = message.withAttachments(AttachmentsQueries::getAttachments(db, idOf(message)));
  }
  loadThreadOriginator(db, message);
  return message;
}

std::optional<QDateTime> MessagesQueries::getLastReadMessageTimestamp(
    core::db::Connection& db, const QString& chatGuid, const std::optional<QDateTime>& lowerBound) {
  // Walks the chat's messages newest first through the join's index and stops at the first.
  const auto bound = DateTimeHook::afterEncode(lowerBound).value_or(0);
  // Any one of the OR conditions is enough for a message to qualify. The join's date narrows the
  // index range, and the message's own date is then compared by whole milliseconds: with a bound
  // of 1500000, a message at 1900000 is left out and one at 2000000 passes. Without a lower bound,
  // 0 is used.
  auto statement = db.query(
      "SELECT message.date FROM chat_message_join cmj"
      " INNER JOIN message ON cmj.message_id = message.ROWID"
      " WHERE cmj.chat_id = (SELECT ROWID FROM chat WHERE guid = ?)"
      " AND (message.is_from_me = 1 OR message.handle_id == 0 OR message.date_read != 0"
      " OR message.is_read = 1 OR message.is_system_message = 1 OR message.is_emote = 1"
      " OR message.is_empty = 1 OR message.is_delayed = 1 OR message.is_sent = 1"
      " OR message.group_title != '')"
      " AND cmj.message_date >= ? AND message.date/1000000 > ?/1000000"
      " ORDER BY cmj.message_date DESC LIMIT 1",
      chatGuid, nextMillisecond(bound), bound);
  if (!statement.step()) return std::nullopt;
  // The answer is the date of the message itself, not its date_read.
  return Row::read(statement).messagesTime("date");
}

std::int64_t MessagesQueries::getMessagesCountAfterDate(core::db::Connection& db,
                                                        const QString& chatGuid,
                                                        const QDateTime& time) {
  // Counts only the messages after the bound, a range of the join's index.
  const auto bound = DateTimeHook::afterEncode(time);
  // Messages within the same millisecond as the bound are not counted. An unknown guid makes the
  // subquery NULL, which matches no row and gives 0.
  auto statement = db.query(
      "SELECT COUNT(*) as count FROM chat_message_join cmj"
      " INNER JOIN message ON cmj.message_id = message.ROWID"
      " WHERE cmj.chat_id = (SELECT ROWID FROM chat WHERE guid = ?)"
      " AND cmj.message_date >= ? AND message.date/1000000 > ?/1000000",
      chatGuid, nextMillisecond(bound), bound);
  return countOf(statement);
}

bool MessagesQueries::hasReactionOnMessage(core::db::Connection& db, const QDateTime& start,
                                           int code, const QString& messageGuid) {
  // The target is compared as "p:0/" plus the guid, so a reaction stored with any other form of it
  // is not found. The date is compared at full precision here, not by millisecond, and only the
  // user's own reactions count.
  auto statement = db.query(
      "SELECT COUNT(*) as count FROM message WHERE associated_message_guid = ?"
      " AND associated_message_type = ? AND date > ? AND is_from_me = 1",
      "p:0/" + messageGuid, code, DateTimeHook::afterEncode(start));
  return countOf(statement) > 0;
}

bool MessagesQueries::hasReplyOnMessage(core::db::Connection& db, const QString& repliedGuid,
                                        const QDateTime& start) {
  // Unlike the reaction's target, the originator's guid is compared without a prefix. Again only
  // the user's own messages dated strictly after the start count.
  auto statement = db.query(
      "SELECT COUNT(*) as count FROM message WHERE thread_originator_guid = ? AND date > ?"
      " AND is_from_me = 1",
      repliedGuid, DateTimeHook::afterEncode(start));
  return countOf(statement) > 0;
}

}  // namespace lumra::imessage
