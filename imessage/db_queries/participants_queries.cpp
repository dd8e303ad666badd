/*
 * Looks up handles and chats by their membership in the Messages database, all on the connection
 * it is given. Two of the lookups answer a list with a count, and that count may exceed the number
 * of handles listed. The other two answer a single value or none. Statements with an IN list are
 * built in two steps that must agree: placeholders writes one "?" per value, then bindEach fills
 * them from the same set. Values are bound as parameters and never joined into the SQL text.
 */
#include "imessage/db_queries/participants_queries.h"

#include "imessage/db_queries/query_rows.h"
#include "imessage/models/chat_model.h"

namespace lumra::imessage {

// The total comes from its own query without LIMIT, so an offset past the last handle still
// answers the full count beside an empty list.
GetDataResult<HandleModel> ParticipantsQueries::getParticipants(core::db::Connection& db,
                                                                std::int64_t chatId,
                                                                std::int64_t limit,
                                                                std::int64_t offset) {
  GetDataResult<HandleModel> result;
  auto total = db.query(
      "SELECT COUNT(*) as count FROM handle "
      "INNER JOIN chat_handle_join chj ON handle.ROWID = chj.handle_id WHERE chj.chat_id = ?",
      chatId);
  if (total.step()) result.count = total.get<std::int64_t>(0);
  auto page = db.query(
      "SELECT handle.* FROM handle "
      "INNER JOIN chat_handle_join chj ON handle.ROWID = chj.handle_id WHERE chj.chat_id = ? "
      "LIMIT ? OFFSET ?",
      chatId, limit, offset);
  result.items = readRecords<HandleModel>(page);
  return result;
}

GetDataResult<HandleModel> ParticipantsQueries::getParticipantsByIds(
    core::db::Connection& db, const std::set<std::int64_t>& ids) {
  // With no ids the answer is an empty list and no SQL is prepared.
  if (ids.empty()) return {};
  auto statement =
      db.prepare("select * from handle h where ROWID in (" + placeholders(ids.size()) + ")");
  bindEach(statement, 1, ids);
  // Ids without a handle row are skipped but still counted: for {3, 7, 9} with 7 missing, two
  // items come back with a count of 3.
  return {readRecords<HandleModel>(statement), static_cast<std::int64_t>(ids.size())};
}

std::optional<HandleModel> ParticipantsQueries::getHandleById(core::db::Connection& db,
                                                              const QString& address) {
  auto statement = db.query("SELECT handle.* FROM handle WHERE id = ?", address);
  if (!statement.step()) return std::nullopt;
  return HandleModel::fromRow(Row::read(statement));
}

std::optional<QString> ParticipantsQueries::getChatGuidWithExactHandleIds(
    core::db::Connection& db, const QStringList& addresses) {
  // The set drops repeated addresses, so its size can be compared with COUNT(DISTINCT h.id); a
  // duplicate left in would raise the expected count and no chat would match.
  const std::set<QString> wanted(addresses.begin(), addresses.end());
  if (wanted.empty()) return std::nullopt;
  const auto list = placeholders(wanted.size());
  // Chats holding one of the addresses whose members, by address, are exactly the set; for a
  // single address only one-to-one chats; the iMessage twin before the others.
  auto statement = db.prepare(
      "SELECT chat.guid FROM chat "
      "INNER JOIN chat_handle_join chj ON chj.chat_id = chat.ROWID "
      "INNER JOIN handle h ON h.ROWID = chj.handle_id "
      "WHERE chat.ROWID IN (SELECT c.chat_id FROM chat_handle_join c "
      "INNER JOIN handle ch ON ch.ROWID = c.handle_id WHERE ch.id IN (" + list + ")) "
      "AND (? > 1 OR chat.style IS NOT ?) "
      "GROUP BY chat.ROWID "
      "HAVING COUNT(DISTINCT h.id) = ? "
      "AND SUM(CASE WHEN h.id IN (" + list + ") THEN 0 ELSE 1 END) = 0 "
      "ORDER BY CASE WHEN chat.guid LIKE 'iMessage;-;%' THEN 0 ELSE 1 END, chat.ROWID "
      "LIMIT 1");
  // Parameters are bound in the order of the "?" in the text. For two addresses, 1 and 2 are the
  // set, 3 is the size for the group test, 4 the group style, 5 the size for HAVING, 6 and 7 the
  // set again. For the set {a, b}, a chat of a, b and c fails on its count of 3, while a chat of a
  // and c passes the count but has a sum of 1 and fails there.
  const auto size = static_cast<std::int64_t>(wanted.size());
  int index = bindEach(statement, 1, wanted);
  statement.bind(index++, size);
  statement.bind(index++, ChatModel::kGroupStyle);
  statement.bind(index++, size);
  bindEach(statement, index, wanted);
  if (!statement.step()) return std::nullopt;
  return statement.get<QString>(0);
}

}  // namespace lumra::imessage
