#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>

namespace lumra::telegram {

// What a chat list keeps of an admitted chat. Two infos are equal when chat, last message id
// and draft date match: an edit of the last message is not news to the list.
class BriefChatInfo {
 public:
  BriefChatInfo(std::int64_t chatId, nlohmann::json lastMessage,
                std::optional<nlohmann::json> draftMessage);

  std::int64_t chatId() const { return _chatId; }
  const nlohmann::json& lastMessage() const { return _lastMessage; }
  const std::optional<nlohmann::json>& draftMessage() const { return _draftMessage; }

  BriefChatInfo copyWith(nlohmann::json lastMessage) const;
  BriefChatInfo changeDraftMessage(std::optional<nlohmann::json> draft) const;

  bool operator==(const BriefChatInfo& other) const;

 private:
  std::int64_t lastMessageId() const;
  std::optional<std::int64_t> draftDate() const;

  std::int64_t _chatId;
  nlohmann::json _lastMessage;
  std::optional<nlohmann::json> _draftMessage;
};

}  // namespace lumra::telegram
