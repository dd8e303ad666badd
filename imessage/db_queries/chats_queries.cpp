#include "imessage/db_queries/chats_queries.h"

#include <algorithm>
#include <array>
#include <limits>
#include <unordered_map>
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

// Whether `a` comes before `b`: the newer newest message first, chats without messages last,
// equal dates in row order as a scan gives them.
bool before(const auto& a, const auto& b) {
  if (a.date != b.date) return a.date > b.date;
  return a.rowId < b.rowId;
}

// For the heap functions: the chat that comes first at the top.
constexpr auto kAfter = [](const auto& a, const auto& b) { return before(b, a); };

std::optional<std::int64_t> optionalInteger(const core::db::Statement& statement, int column) {
  if (statement.isNull(column)) return std::nullopt;
  return statement.get<std::int64_t>(column);
}

}  // namespace

std::vector<std::int64_t> ChatsOrder::slice(core::db::Connection& db, const std::string& from,
                                            const std::optional<QString>& value,
                                            bool lastingListing, std::int64_t offset,
                                            std::optional<std::int64_t> limit) {
  // Read before the chats: a commit in between brings them up again on the next page.
  const auto version = dataVersion(db);
  const auto known = _version;
  // A read that fails part way leaves the order to be read again.
  _version.reset();
  if (!known || from != _from || value != _value) {
    _from = from;
    _value = value;
    readAll(db);
  } else if (version != *known) {
    const auto marks = marksOf(db);
    if (lastingListing && marks.chats == _marks.chats && marks.lastChat == _marks.lastChat) {
      takeNewMessages(db);
      _marks = marks;
    } else {
      readAll(db);
    }
  }
  // As SQL's LIMIT and OFFSET: a negative limit is none, a negative offset is 0.
  const auto first = static_cast<std::size_t>(std::max<std::int64_t>(offset, 0));
  const auto end = limit && *limit >= 0
                       ? first + static_cast<std::size_t>(std::min<std::int64_t>(
                                     *limit, std::numeric_limits<std::int64_t>::max() / 2))
                       : std::numeric_limits<std::size_t>::max();
  place(db, end);
  _version = version;
  std::vector<std::int64_t> rowIds;
  for (std::size_t i = first; i < std::min(end, _placed.size()); ++i)
    rowIds.push_back(_placed[i].rowId);
  return rowIds;
}

ChatsOrder::Marks ChatsOrder::marksOf(core::db::Connection& db) {
  auto statement = db.query(
      "SELECT (SELECT COUNT(*) FROM chat), (SELECT IFNULL(MAX(ROWID), 0) FROM chat), "
      "(SELECT IFNULL(MAX(message_id), 0) FROM chat_message_join)");
  statement.step();
  return {.chats = statement.get<std::int64_t>(0),
          .lastChat = statement.get<std::int64_t>(1),
          .lastMessage = statement.get<std::int64_t>(2)};
}

void ChatsOrder::readAll(core::db::Connection& db) {
  // The marks first: a commit after them is taken again, never missed.
  _marks = marksOf(db);
  _placed.clear();
  _pending.clear();
  auto statement = db.prepare(std::string("SELECT chat.ROWID, ") + kLastMessageDate + " " + _from +
                              "ORDER BY 2 DESC NULLS LAST, chat.ROWID");
  if (_value) statement.bind(1, *_value);
  while (statement.step()) {
    _placed.push_back({.rowId = statement.get<std::int64_t>(0),
                       .date = optionalInteger(statement, 1),
                       .checked = true});
  }
}

void ChatsOrder::takeNewMessages(core::db::Connection& db) {
  // Messages' row ids only grow: the messages after the last one seen are the new ones.
  // Grouped by chat, the query would walk the whole (chat_id, ...) index instead of these rows.
  std::unordered_map<std::int64_t, std::int64_t> newest;
  auto statement =
      db.query("SELECT chat_id, message_date FROM chat_message_join WHERE message_id > ?",
               _marks.lastMessage);
  while (statement.step()) {
    const auto date = optionalInteger(statement, 1);
    if (!date) continue;
    auto [found, added] = newest.emplace(statement.get<std::int64_t>(0), *date);
    if (!added) found->second = std::max(found->second, *date);
  }
  _pending.insert(_pending.end(), _placed.begin(), _placed.end());
  _placed.clear();
  for (auto& chat : _pending) {
    chat.checked = false;
    if (const auto found = newest.find(chat.rowId); found != newest.end())
      chat.date = std::max(chat.date, std::optional(found->second));
  }
  std::ranges::make_heap(_pending, kAfter);
}

void ChatsOrder::place(core::db::Connection& db, std::size_t count) {
  std::optional<core::db::Statement> check;
  while (_placed.size() < count && !_pending.empty()) {
    std::ranges::pop_heap(_pending, kAfter);
    auto chat = _pending.back();
    _pending.pop_back();
    // Every other chat's newest message is at most its date: a checked chat on top is next.
    if (chat.checked) {
      _placed.push_back(chat);
      continue;
    }
    if (!check) {
      check = db.prepare(std::string("SELECT ") + kLastMessageDate + " " + _from +
                         "AND chat.ROWID = ?");
    }
    int index = 1;
    if (_value) check->bind(index++, *_value);
    check->bind(index, chat.rowId);
    const bool listed = check->step();
    if (listed) {
      chat.date = optionalInteger(*check, 0);
      chat.checked = true;
      _pending.push_back(chat);
      std::ranges::push_heap(_pending, kAfter);
    }
    check->reset();
  }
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
    chats = chatsByRowId(db, order.slice(db, from.toStdString(), value, params.withArchived,
                                         params.offset, params.limit));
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
