/*
 * Stores outgoing texts as rows of temporary_messages, keyed by the temporary id's text. A message
 * is inserted with its status, may later be marked failed or deleted by id, and is read back by
 * chat. Each call queues one lambda on the client's worker and awaits it, so a database or
 * decoding error surfaces at the caller's co_await. Writing casts the status to an integer and
 * reading maps it back through statusOf, so both directions must agree on the numbers.
 */
#include "imessage/localdb/temporary_messages_ds.h"

#include "core/errors.h"
#include "imessage/db_queries/query_rows.h"

namespace lumra::imessage {

namespace {

// The labels of add, delete and update carry no argument: the worker tells requests apart.
constexpr const char* kSameForEveryMessage = ":temporary_messages";

// A new status needs a case here as well as in the enum; otherwise its rows can be written but
// reading them throws.
TemporaryMessageStatus statusOf(std::int64_t number) {
  switch (number) {
    case 0:
      return TemporaryMessageStatus::pending;
    case 1:
      return TemporaryMessageStatus::failed;
    default:
      throw core::FormatError("Unknown temporary message status: " + std::to_string(number));
  }
}

TemporaryMessageModel mapRowToTemporaryMessage(const Row& row) {
  // TypeError for an id of another kind.
  auto temporaryId = core::UnifiedObjectId::fromValue<core::TemporaryObjectId>(
      row.requiredText("guid"));
  // An empty text counts as no reply, just like NULL, so callers need to test only whether the
  // optional is set.
  auto reply = row.text("reply_message_guid");
  if (reply && reply->isEmpty()) reply.reset();
  return {.temporaryMessageId = temporaryId,
          .chatGuid = row.requiredText("chat_guid"),
          .messageText = row.requiredText("message_text"),
          .date = QDateTime::fromMSecsSinceEpoch(row.requiredInteger("date")),
          .status = statusOf(row.requiredInteger("status")),
          .replyMessageGuid = reply};
}

}  // namespace

QCoro::Task<> TemporaryMessagesDS::addTemporaryMessage(TemporaryMessageModel message) {
  auto running = _client.worker().runQuery(
      std::string("addTemporaryMessage") + kSameForEveryMessage,
      [message](core::db::Connection& db) {
        // A plain INSERT lets the primary key reject a repeated guid instead of overwriting the
        // stored message.
        db.execute(
            "INSERT INTO temporary_messages (guid, chat_guid, message_text, date, status, "
            "reply_message_guid) VALUES (?, ?, ?, ?, ?, ?)",
            message.temporaryMessageId.value(), message.chatGuid, message.messageText,
            message.date.toMSecsSinceEpoch(), static_cast<int>(message.status),
            message.replyMessageGuid.value_or(QString("")));
      });
  co_await std::move(running);
}

QCoro::Task<> TemporaryMessagesDS::deleteTemporaryMessage(core::TemporaryObjectId id) {
  auto running = _client.worker().runQuery(
      std::string("deleteTemporaryMessage") + kSameForEveryMessage,
      [value = id.value()](core::db::Connection& db) {
        // An id that is not stored deletes nothing and raises no error, so deleting twice is
        // harmless.
        db.execute("DELETE FROM temporary_messages WHERE guid = ?", value);
      });
  co_await std::move(running);
}

QCoro::Task<> TemporaryMessagesDS::updateTemporaryMessageStatus(core::TemporaryObjectId id) {
  auto running = _client.worker().runQuery(
      std::string("updateTemporaryMessageStatus") + kSameForEveryMessage,
      [value = id.value()](core::db::Connection& db) {
        // UPDATE never creates a row: if the message was deleted before this runs, it stays
        // deleted.
        db.execute("UPDATE temporary_messages SET status = ? WHERE guid = ?",
                   static_cast<int>(TemporaryMessageStatus::failed), value);
      });
  co_await std::move(running);
}

QCoro::Task<std::vector<TemporaryMessageModel>> TemporaryMessagesDS::getTemporaryMessagesByChatGuid(
    QString chatGuid) {
  auto running = _client.worker().runQuery(
      "getTemporaryMessages" + chatGuid.toStdString(), [chatGuid](core::db::Connection& db) {
        auto statement = db.query("SELECT * FROM temporary_messages WHERE chat_guid = ?", chatGuid);
        std::vector<TemporaryMessageModel> messages;
        // The rows are all read before the first is mapped, and one that does not map throws out
        // of the lambda, discarding the messages already collected.
        for (const auto& row : readRows(statement)) {
          messages.push_back(mapRowToTemporaryMessage(row));
        }
        return messages;
      });
  co_return co_await std::move(running);
}

}  // namespace lumra::imessage
