/*
 * Reads and writes the scheduled-message rows with SQL. Each method hands one closure to the
 * database object and answers through the task it returns. The closures capture ids, codes and
 * texts by value, so they do not depend on the caller's arguments still existing when they run.
 * The reads that return messages share one column list and one row reader, which have to change
 * together.
 */
#include "features/send_later/local_send_later_sqlite_ds.h"

namespace lumra::features {

using core::SendLaterMessageEntity;
using core::db::Connection;
using core::db::Statement;

namespace {

// Columns are fetched by position: 3 is the send date, 4 the status, 5 the type, 6 the nullable
// condition. Reordering them breaks readMessage and the checks in getUnsentLaterMessages. The
// trailing space separates the table name from the WHERE that is joined on.
#define LUMRA_SELECT_MESSAGE                                              \
  "SELECT message_id, dialog_id, message_text, send_date, status, type, " \
  "send_if_newer_than_message_id FROM send_later_messages "

constexpr char kSelectMessageById[] = LUMRA_SELECT_MESSAGE "WHERE message_id = ?";
// Of the codes 0 to 3 this leaves 0 and 2. A NULL status is left out too, because NOT IN then
// yields NULL.
constexpr char kSelectUnsent[] = LUMRA_SELECT_MESSAGE "WHERE status NOT IN (1, 3) ORDER BY rowid";
#undef LUMRA_SELECT_MESSAGE

// The enum casts accept any integer, which is why getUnsentLaterMessages tests both codes before
// calling this.
SendLaterMessageEntity readMessage(const Statement& row) {
  const auto condition = row.get<std::optional<QString>>(6);
  return SendLaterMessageEntity{
      .messageId = core::UnifiedObjectId::fromValue(row.get<QString>(0)),
      .dialogId = core::UnifiedObjectId::fromValue(row.get<QString>(1)),
      .messageText = row.get<QString>(2),
      .sendDate = QDateTime::fromMSecsSinceEpoch(row.get<qint64>(3)),
      .status = static_cast<core::SendLaterMessageStatus>(row.get<int>(4)),
      .type = static_cast<core::SendLaterMessageType>(row.get<int>(5)),
      .sendIfNewerThanMessageId =
          condition ? std::optional(core::UnifiedObjectId::fromValue(*condition)) : std::nullopt,
  };
}

// Uses the connection it is given, so createSendLaterMessage can pass its transaction and find the
// row it has just inserted.
std::optional<SendLaterMessageEntity> findById(Connection& db, const QString& messageId) {
  Statement row = db.query(kSelectMessageById, messageId);
  if (!row.step()) return std::nullopt;
  return readMessage(row);
}

}  // namespace

QCoro::Task<std::vector<SendLaterMessageEntity>> LocalSendLaterSqliteDs::getUnsentLaterMessages() {
  return _db.run([](Connection& db) {
    std::vector<SendLaterMessageEntity> messages;
    Statement rows = db.query(kSelectUnsent);
    while (rows.step()) {
      const int status = rows.get<int>(4);
      const int type = rows.get<int>(5);
      // Codes this app does not know are the sender's business: such a row is left out, the
      // others are listed.
      if (status < 0 || status > 3 || type < 0 || type > 1) continue;
      messages.push_back(readMessage(rows));
    }
    return messages;
  });
}

QCoro::Task<std::optional<SendLaterMessageEntity>> LocalSendLaterSqliteDs::getSendLaterMessageById(
    core::TemporaryObjectId messageId) {
  return _db.run([id = messageId.value()](Connection& db) { return findById(db, id); });
}

QCoro::Task<SendLaterMessageEntity> LocalSendLaterSqliteDs::createSendLaterMessage(
    core::CreateSendLaterMessageDto dto) {
  const QString messageId = core::TemporaryObjectId::generate().value();
  return _db.run([dto = std::move(dto), messageId](Connection& db) {
    return db.writeTransaction([&](Connection& tx) {
      // The literal 0 is the starting status, one that kSelectUnsent lets through.
      tx.execute(
          "INSERT INTO send_later_messages (message_id, dialog_id, message_text, send_date, "
          "status, type, send_if_newer_than_message_id) VALUES (?, ?, ?, ?, 0, ?, ?)",
          messageId, dto.dialogId.value(), dto.messageText, dto.sendDate.toMSecsSinceEpoch(),
          static_cast<int>(dto.type),
          dto.sendIfNewerThanMessageId ? std::optional(dto.sendIfNewerThanMessageId->value())
                                       : std::nullopt);
      // Returns what the table holds rather than the dto: the send date, for example, comes back
      // cut to milliseconds.
      auto stored = findById(tx, messageId);
      if (!stored) throw core::NotFoundError("The inserted row was not found");
      return std::move(*stored);
    });
  });
}

QCoro::Task<bool> LocalSendLaterSqliteDs::changeSendLaterMessage(
    core::TemporaryObjectId messageId, QString messageText, QDateTime sendDate,
    core::SendLaterMessageType type, std::optional<core::UnifiedObjectId> condition) {
  // Stays empty for the other type even if a condition was passed, so changing away from "if no
  // reply" writes NULL.
  std::optional<QString> newerThan;
  if (type == core::SendLaterMessageType::ifNoReply && condition) newerThan = condition->value();
  // The new type is bound twice, for the CASE and for the assignment. Stored 0 and new 1 differ,
  // so newerThan is written; stored 1 and new 1 match, so the old condition stays.
  return _db.run([id = messageId.value(), messageText = std::move(messageText),
                  ms = sendDate.toMSecsSinceEpoch(), type = static_cast<int>(type),
                  newerThan = std::move(newerThan)](Connection& db) {
    // The condition's CASE reads the type as stored before this statement.
    return db.execute(
               "UPDATE send_later_messages SET message_text = ?, send_date = ?, "
               "send_if_newer_than_message_id = CASE WHEN type = ? "
               "THEN send_if_newer_than_message_id ELSE ? END, type = ? "
               "WHERE message_id = ?",
               messageText, ms, type, newerThan, type, id) > 0;
  });
}

QCoro::Task<> LocalSendLaterSqliteDs::deleteSendLaterMessage(core::TemporaryObjectId messageId) {
  // An id without a row deletes nothing and is not reported.
  return _db.run([id = messageId.value()](Connection& db) {
    db.execute("DELETE FROM send_later_messages WHERE message_id = ?", id);
  });
}

}  // namespace lumra::features
