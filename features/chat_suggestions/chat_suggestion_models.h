#pragma once

#include <QDateTime>
#include <QString>
#include <nlohmann/json.hpp>
#include <vector>

#include "core/ids/unified_object_id.h"

namespace lumra::features {

enum class ChatType { personal, group };

// One message of a chat as the backend reads it. The id only keys the cache: it is never sent.
struct ChatMessageForSuggestionDto {
  QString userId;
  QString userName;
  core::UnifiedObjectId messageId;
  QString messageText;
  // In UTC it is sent with "Z", in local time without a zone.
  QDateTime messageDate;
  bool isFromAuthor = false;
};

struct ChatSuggestionsRequest {
  ChatType chatType = ChatType::personal;
  // Oldest first.
  std::vector<ChatMessageForSuggestionDto> messages;

  nlohmann::json toJson() const;
};

struct ChatMessageSuggestionDto {
  QString messageText;
  bool operator==(const ChatMessageSuggestionDto&) const = default;
};

struct ChatSuggestionsResponse {
  std::vector<ChatMessageSuggestionDto> suggestions;

  nlohmann::json toJson() const;
  // FormatError or TypeError for anything but {"suggestions": [{"messageText": ...}, ...]}.
  static ChatSuggestionsResponse fromJson(const nlohmann::json& json);
};

}  // namespace lumra::features
