/*
 * Stores one answer per chat as JSON text, together with the last message it was made for. Once
 * the chat has a newer last message the lookup no longer matches, so an outdated answer is not
 * returned. Both methods pass their work to the database as a closure and return its task.
 */
#include "features/chat_suggestions/chat_suggestions_lds_sqlite.h"

#include <QDateTime>

namespace lumra::features {

using core::db::Connection;

QCoro::Task<std::optional<ChatSuggestionsResponse>>
ChatSuggestionsLdsSqlite::getCachedChatSuggestion(core::UnifiedObjectId dialogId,
                                                  core::UnifiedObjectId lastMessageId) {
  // The closure takes the ids by value because it can outlive this function's parameters.
  return _db.run([dialog = dialogId.value(), message = lastMessageId.value()](
                     Connection& db) -> std::optional<ChatSuggestionsResponse> {
    auto row = db.query(
        "SELECT suggestions_json FROM chat_suggestions WHERE chat_id = ? AND last_message_id = ? "
        "ORDER BY timestamp DESC LIMIT 1",
        dialog, message);
    if (!row.step()) return std::nullopt;
    // Stored text that does not parse throws here; it does not count as a miss.
    return ChatSuggestionsResponse::fromJson(nlohmann::json::parse(row.get<std::string>(0)));
  });
}

QCoro::Task<> ChatSuggestionsLdsSqlite::cacheChatSuggestion(core::UnifiedObjectId dialogId,
                                                            core::UnifiedObjectId lastMessageId,
                                                            ChatSuggestionsResponse response) {
  return _db.run([dialog = dialogId.value(), message = lastMessageId.value(),
                  text = response.toJson().dump(),
                  now = QDateTime::currentMSecsSinceEpoch()](Connection& db) {
    db.writeTransaction([&](Connection& tx) {
      // Removes the chat's answers for every last message, so old rows do not pile up.
      tx.execute("DELETE FROM chat_suggestions WHERE chat_id = ?", dialog);
      tx.execute(
          "INSERT INTO chat_suggestions (chat_id, last_message_id, suggestions_json, timestamp) "
          "VALUES (?, ?, ?, ?)",
          dialog, message, text, now);
    });
  });
}

}  // namespace lumra::features
