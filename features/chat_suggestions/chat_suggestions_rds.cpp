/*
 * Posts the request as JSON to the backend and parses the reply; a malformed reply throws to
 * whoever awaits the task.
 */
#include "features/chat_suggestions/chat_suggestions_rds.h"

namespace lumra::features {

QCoro::Task<ChatSuggestionsResponse> ChatSuggestionsRDs::getChatSuggestions(
    ChatSuggestionsRequest request) {
  auto post = _client.postJson(_client.endpoint(QString(), QStringLiteral("/chat-suggestions")),
                               request.toJson());
  co_return ChatSuggestionsResponse::fromJson(co_await std::move(post));
}

}  // namespace lumra::features
