#pragma once

#include <QCoroTask>
#include <optional>

#include "core/db/database.h"
#include "features/chat_suggestions/chat_suggestion_models.h"

namespace lumra::features {

// The last answer per chat in "chat_suggestions". GUI thread.
class ChatSuggestionsLdsSqlite {
 public:
  explicit ChatSuggestionsLdsSqlite(core::db::Database& db) : _db(db) {}

  // The newest answer for exactly this chat and last message.
  QCoro::Task<std::optional<ChatSuggestionsResponse>> getCachedChatSuggestion(
      core::UnifiedObjectId dialogId, core::UnifiedObjectId lastMessageId);
  // Replaces the chat's rows with this answer, in one transaction.
  QCoro::Task<> cacheChatSuggestion(core::UnifiedObjectId dialogId,
                                    core::UnifiedObjectId lastMessageId,
                                    ChatSuggestionsResponse response);

 private:
  core::db::Database& _db;
};

}  // namespace lumra::features
