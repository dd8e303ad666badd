#include "imessage/db_queries/chats_queries.h"

#include <array>
#include <vector>

#include "imessage/db_queries/messages_queries.h"
#include "imessage/db_queries/participants_queries.h"
#include "imessage/db_queries/query_rows.h"

namespace lumra::imessage {

namespace {

constexpr std::int64_t kParticipantsLimit = 1000;

// Only these columns may name the order; anything else orders by row id.
QString orderClause(const ChatsSearchParams& params) {
  if (params.orderByLastMessageDate) return "ORDER BY last_message_date DESC NULLS LAST";
  const QString column = params.orderBy.trimmed();
  for (const char* allowed : {"chat.ROWID", "chat.guid", "chat.is_archived"}) {
    if (column == QLatin1String(allowed)) return "ORDER BY " + column + " DESC";
  }
  return "ORDER BY chat.ROWID DESC";
}

QString hiddenTwin(const char* prefix) {
  return QString(
             "(chat.guid LIKE '%1%' AND EXISTS (SELECT 1 FROM chat c2 "
             "WHERE c2.guid = REPLACE(chat.guid, '%1', 'iMessage;-;')))")
      .arg(QLatin1String(prefix));
}

}  // namespace

GetDataResult<ChatModel> ChatsQueries::getChats(core::db::Connection& db,
                                                const ChatsSearchParams& params) {
  QStringList conditions;
  std::optional<QString> guidValue;
  if (!params.withArchived) conditions << "chat.is_archived = 0";
  if (params.chatGuid) {
    conditions << (params.globGuid ? "chat.guid LIKE ?" : "chat.guid = ?");
    guidValue = params.globGuid ? "%" + *params.chatGuid + "%" : *params.chatGuid;
  }
  QString sql =
      // Each chat's newest date through the (chat_id, message_date) index: a grouped join
      // over every message row would read the whole table for one page.
      "SELECT chat.*, (SELECT MAX(cmj.message_date) FROM chat_message_join cmj "
      "WHERE cmj.chat_id = chat.ROWID) as last_message_date FROM chat "
      "WHERE NOT (" + hiddenTwin("SMS;-;") + " OR " + hiddenTwin("iMessageLite;-;") + " OR " +
      hiddenTwin("RCS;-;") + ") ";
  if (!conditions.isEmpty()) sql += "AND " + conditions.join(" AND ") + " ";
  sql += orderClause(params) + " ";
  sql += params.limit ? "LIMIT ? " : "LIMIT -1 ";
  sql += "OFFSET ? ";

  auto statement = db.prepare(sql.toStdString());
  int index = 1;
  if (guidValue) statement.bind(index++, *guidValue);
  if (params.limit) statement.bind(index++, *params.limit);
  statement.bind(index, params.offset);
  auto chats = readRecords<ChatModel>(statement);

  for (auto& chat : chats) {
    if (params.withLastMessage) {
      chat.lastMessage = MessagesQueries::getChatLastMessage(db, chat.guid,
                                                             params.withAttachmentsInLastMessage);
    }
    if (params.withParticipants) {
      chat.participants =
          ParticipantsQueries::getParticipants(db, chat.rowId, kParticipantsLimit, 0).items;
    }
  }
  return {std::move(chats), 0};
}

std::optional<std::int64_t> ChatsQueries::getChatRowIdByGuid(core::db::Connection& db,
                                                             const QString& chatGuid) {
  auto chats = getChats(db, {.chatGuid = chatGuid,
                             .withParticipants = false,
                             .withLastMessage = false});
  if (chats.items.empty()) return std::nullopt;
  return chats.items.front().rowId;
}

}  // namespace lumra::imessage
