#pragma once

#include <QCoroTask>
#include <memory>
#include <vector>

#include "core/chat_model/enums.h"
#include "features/chat_suggestions/chat_suggestions_lds_sqlite.h"
#include "features/chat_suggestions/chat_suggestions_rds.h"

namespace lumra::features {

// Reply suggestions from the backend for a chat's last messages, asked once per last message.
// The request carries the messages' texts and their senders' names and ids. GUI thread.
class ChatSuggestionsRepository {
 public:
  ChatSuggestionsRepository(std::unique_ptr<ChatSuggestionsRDs> remote,
                            std::unique_ptr<ChatSuggestionsLdsSqlite> local)
      : _remote(std::move(remote)), _local(std::move(local)) {}

  // `messages` oldest first, not empty (StateError otherwise). A failed request caches nothing.
  QCoro::Task<std::vector<ChatMessageSuggestionDto>> getChatSuggestions(
      core::UnifiedObjectId dialogId, core::DialogType dialogType,
      std::vector<ChatMessageForSuggestionDto> messages);
  // Never asks the backend; empty without a cached answer.
  QCoro::Task<std::vector<ChatMessageSuggestionDto>> getChatSuggestionsFromCache(
      core::UnifiedObjectId dialogId, core::UnifiedObjectId lastMessageId);

 private:
  std::unique_ptr<ChatSuggestionsRDs> _remote;
  std::unique_ptr<ChatSuggestionsLdsSqlite> _local;
};

}  // namespace lumra::features
