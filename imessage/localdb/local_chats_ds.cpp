/*
 * Keeps one done time per chat in the last_done_message table, stored as milliseconds and turned
 * back into a QDateTime on reading. Each method queues a lambda on the client's worker and awaits
 * its result; the lambda holds its own copy of the arguments.
 */
#include "imessage/localdb/local_chats_ds.h"

namespace lumra::imessage {

QCoro::Task<std::optional<LocalDbChatModel>> LocalChatsDS::getLocalChatByChatId(
    QString chatGuid) {
  auto running = _client.worker().runQuery(
      "getLocalChatByChatId" + chatGuid.toStdString(),
      [chatGuid](core::db::Connection& db) -> std::optional<LocalDbChatModel> {
        auto statement =
            db.query("SELECT * FROM last_done_message WHERE chat_guid = ?", chatGuid);
        if (!statement.step()) return std::nullopt;
        return LocalDbChatModel{
            statement.get<QString>("chat_guid"),
            QDateTime::fromMSecsSinceEpoch(statement.get<std::int64_t>("message_timestamp"))};
      });
  co_return co_await std::move(running);
}

QCoro::Task<> LocalChatsDS::updateLocalChat(LocalDbChatModel chat) {
  auto running = _client.worker().runQuery(
      "updateLocalChat" + chat.chatGuid.toStdString(), [chat](core::db::Connection& db) {
        // The primary key on chat_guid makes this replace the chat's row. Times are not compared,
        // so an earlier one overwrites a later one.
        db.execute(
            "INSERT OR REPLACE INTO last_done_message (chat_guid, message_timestamp) VALUES (?, ?)",
            chat.chatGuid, chat.lastDoneMessageDate.toMSecsSinceEpoch());
      });
  co_await std::move(running);
}

}  // namespace lumra::imessage
