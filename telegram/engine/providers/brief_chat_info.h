#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>

#include "telegram/engine/tdlib/td_objects.h"

namespace lumra::telegram {

// What a chat list keeps of an admitted chat: the last message and the draft as TDLib reported
// them, shared, not copied. Two infos are equal when chat, last message id and draft date
// match: an edit of the last message is not news to the list.
class BriefChatInfo {
 public:
  // `draftMessage` is null for a chat without a draft.
  BriefChatInfo(std::int64_t chatId, TdObject lastMessage, TdObject draftMessage);

  std::int64_t chatId() const { return _chatId; }
  const nlohmann::json& lastMessage() const { return *_lastMessage; }
  // The same, shared: keeping it costs no copy.
  const TdObject& sharedLastMessage() const { return _lastMessage; }
  // None when the chat has no draft.
  const nlohmann::json* draftMessage() const { return _draftMessage.get(); }

  BriefChatInfo copyWith(TdObject lastMessage) const;
  BriefChatInfo changeDraftMessage(TdObject draft) const;

  bool operator==(const BriefChatInfo& other) const;

 private:
  std::int64_t lastMessageId() const;
  std::optional<std::int64_t> draftDate() const;

  std::int64_t _chatId;
  TdObject _lastMessage;
  TdObject _draftMessage;
};

}  // namespace lumra::telegram
