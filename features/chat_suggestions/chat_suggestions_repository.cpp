/*
 * Answers reply suggestions from the local cache when it can and from the backend otherwise,
 * keeping each backend answer. A cached answer is found by the dialog and the id of its last
 * message, so a new last message leads to a new request. The cache-only lookup uses the same key.
 */
#include "features/chat_suggestions/chat_suggestions_repository.h"

#include "core/errors.h"

namespace lumra::features {

QCoro::Task<std::vector<ChatMessageSuggestionDto>> ChatSuggestionsRepository::getChatSuggestions(
    core::UnifiedObjectId dialogId, core::DialogType dialogType,
    std::vector<ChatMessageForSuggestionDto> messages) {
  if (messages.empty()) throw core::StateError("No messages to suggest replies to");
  // Read before `messages` is moved into the request; it is needed again as the cache key once the
  // response is there.
  const auto lastMessageId = messages.back().messageId;
  auto cachedLoad = _local->getCachedChatSuggestion(dialogId, lastMessageId);
  if (auto cached = co_await std::move(cachedLoad)) co_return std::move(cached->suggestions);

  ChatSuggestionsRequest request{
      dialogType == core::DialogType::user ? ChatType::personal : ChatType::group,
      std::move(messages)};
  auto ask = _remote->getChatSuggestions(std::move(request));
  auto response = co_await std::move(ask);
  auto store = _local->cacheChatSuggestion(dialogId, lastMessageId, response);
  // Waits for the store before the suggestions are moved out of `response`.
  co_await std::move(store);
  co_return std::move(response.suggestions);
}

QCoro::Task<std::vector<ChatMessageSuggestionDto>>
ChatSuggestionsRepository::getChatSuggestionsFromCache(core::UnifiedObjectId dialogId,
                                                       core::UnifiedObjectId lastMessageId) {
  auto cachedLoad = _local->getCachedChatSuggestion(std::move(dialogId), std::move(lastMessageId));
  auto cached = co_await std::move(cachedLoad);
  // A missing entry and a cached answer without suggestions look the same to the caller: both give
  // an empty list.
  co_return cached ? std::move(cached->suggestions) : std::vector<ChatMessageSuggestionDto>{};
}

}  // namespace lumra::features
