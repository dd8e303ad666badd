#include "imessage/db_queries/chats_queries.h"

#include <algorithm>
#include <array>
#include <vector>

#include "imessage/db_queries/messages_queries.h"
#include "imessage/db_queries/participants_queries.h"
#include "imessage/db_queries/query_rows.h"

namespace lumra::imessage {

namespace {

constexpr std::int64_t kParticipantsLimit = 1000;

// Each chat's newest date through the (chat_id, message_date) index: a grouped join over every
// message row would read the whole table for one page.
constexpr auto kLastMessageDate =
    "(SELECT MAX(cmj.message_date) FROM chat_message_join cmj WHERE cmj.chat_id = chat.ROWID)";

// Only these columns may name the order; anything else orders by row id.
QString columnOrder(const ChatsSearchParams& params) {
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

// "FROM chat WHERE ...": the chats listed, with `value` for the guid condition's parameter.
QString listedChats(const ChatsSearchParams& params, std::optional<QString>& value) {
  QStringList conditions;
  if (!params.withArchived) conditions << "chat.is_archived = 0";
  if (params.chatGuid) {
    conditions << (params.globGuid ? "chat.guid LIKE ?" : "chat.guid = ?");
    value = params.globGuid ? "%" + *params.chatGuid + "%" : *params.chatGuid;
  }
  QString sql = "FROM chat WHERE NOT (" + hiddenTwin("SMS;-;") + " OR " +
                hiddenTwin("iMessageLite;-;") + " OR " + hiddenTwin("RCS;-;") + ") ";
  if (!conditions.isEmpty()) sql += "AND " + conditions.join(" AND ") + " ";
  return sql;
}

std::int64_t dataVersion(core::db::Connection& db) {
  auto statement = db.query("PRAGMA data_version");
  statement.step();
  return statement.get<std::int64_t>(0);
}

// The chats of `rowIds`, in that order.
std::vector<ChatModel> chatsByRowId(core::db::Connection& db,
                                    const std::vector<std::int64_t>& rowIds) {
  std::vector<ChatModel> chats;
  chats.reserve(rowIds.size());
  auto statement = db.prepare("SELECT chat.* FROM chat WHERE chat.ROWID = ?");
  for (const auto rowId : rowIds) {
    statement.bind(1, rowId);
    if (statement.step()) chats.push_back(ChatModel::fromRow(Row::read(statement)));
    statement.reset();
  }
  return chats;
}

}  // namespace

std::vector<std::int64_t> ChatsOrder::slice(core::db::Connection& db, const std::string& sql,
                                            const std::optional<QString>& value,
                                            std::int64_t offset,
                                            std::optional<std::int64_t> limit) {
  // Read before the ids: a commit in between makes the next page read them again.
  const auto version = dataVersion(db);
  if (version != _version || sql != _sql || value != _value) {
    _version.reset();
    _rowIds.clear();
    auto statement = db.prepare(sql);
    if (value) statement.bind(1, *value);
    while (statement.step()) _rowIds.push_back(statement.get<std::int64_t>(0));
    _version = version;
    _sql = sql;
    _value = value;
  }
  // As SQL's LIMIT and OFFSET: a negative limit is none, a negative offset is 0.
  const auto size = std::ssize(_rowIds);
  const auto from = std::clamp<std::int64_t>(offset, 0, size);
  const auto to = limit && *limit >= 0 ? std::min(size, from + *limit) : size;
  return {_rowIds.begin() + from, _rowIds.begin() + to};
}

GetDataResult<ChatModel> ChatsQueries::getChats(core::db::Connection& db,
                                                const ChatsSearchParams& params) {
  ChatsOrder order;
  return getChats(db, params, order);
}

GetDataResult<ChatModel> ChatsQueries::getChats(core::db::Connection& db,
                                                const ChatsSearchParams& params,
                                                ChatsOrder& order) {
  std::optional<QString> value;
  const QString from = listedChats(params, value);
  std::vector<ChatModel> chats;
  if (params.orderByLastMessageDate) {
    // Ordered by row id alone, then the page's rows read: sorting every chat's whole row would
    // cost more than the look-ups. Equal dates keep the table's order, as a scan gives them.
    const QString sql = "SELECT chat.ROWID " + from + "ORDER BY " + kLastMessageDate +
                        " DESC NULLS LAST, chat.ROWID";
    chats =
        chatsByRowId(db, order.slice(db, sql.toStdString(), value, params.offset, params.limit));
  } else {
    QString sql = "SELECT chat.* " + from + columnOrder(params) + " ";
    sql += params.limit ? "LIMIT ? " : "LIMIT -1 ";
    sql += "OFFSET ? ";
    auto statement = db.prepare(sql.toStdString());
    int index = 1;
    if (value) statement.bind(index++, *value);
    if (params.limit) statement.bind(index++, *params.limit);
    statement.bind(index, params.offset);
    chats = readRecords<ChatModel>(statement);
  }

  for (auto& chat : chats) {
    if (params.withLastMessage) {
      chat.lastMessage =
          MessagesQueries::getChatLastMessage(db, chat.guid, params.withAttachmentsInLastMessage);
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
  auto chats =
      getChats(db, {.chatGuid = chatGuid, .withParticipants = false, .withLastMessage = false});
  if (chats.items.empty()) return std::nullopt;
  return chats.items.front().rowId;
}

}  // namespace lumra::imessage
