/*
 * Fetches chat suggestions from the backend through a client that it holds only by reference, so
 * the client must outlive this object.
 */
#pragma once

#include <QCoroTask>

#include "core/backend/backend_client.h"
#include "features/chat_suggestions/chat_suggestion_models.h"

namespace lumra::features {

// The backend's "/chat-suggestions".
class ChatSuggestionsRDs {
 public:
  explicit ChatSuggestionsRDs(core::BackendClient& client) : _client(client) {}

  QCoro::Task<ChatSuggestionsResponse> getChatSuggestions(ChatSuggestionsRequest request);

 private:
  core::BackendClient& _client;
};

}  // namespace lumra::features
