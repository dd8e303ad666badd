/*
 * Makes a changed chat-list entry as a new object that shares whichever message was not replaced,
 * and compares entries by ids and dates instead of whole JSON.
 */
#include "telegram/engine/providers/brief_chat_info.h"

#include "telegram/engine/tdlib/td_fields.h"

namespace lumra::telegram {

BriefChatInfo::BriefChatInfo(std::int64_t chatId, TdObject lastMessage, TdObject draftMessage)
    : _chatId(chatId),
      _lastMessage(std::move(lastMessage)),
      _draftMessage(std::move(draftMessage)) {}

BriefChatInfo BriefChatInfo::copyWith(TdObject lastMessage) const {
  return BriefChatInfo(_chatId, std::move(lastMessage), _draftMessage);
}

BriefChatInfo BriefChatInfo::changeDraftMessage(TdObject draft) const {
  return BriefChatInfo(_chatId, _lastMessage, std::move(draft));
}

std::int64_t BriefChatInfo::lastMessageId() const {
  // Dereferenced unchecked, so an info must be built with a non-null last message; only the draft
  // may be null.
  return td::idOf(*_lastMessage);
}

std::optional<std::int64_t> BriefChatInfo::draftDate() const {
  if (!_draftMessage) return std::nullopt;
  return td::dateOf(*_draftMessage);
}

bool BriefChatInfo::operator==(const BriefChatInfo& other) const {
  // An empty draft date equals only another empty one, so adding or removing a draft makes the
  // infos differ.
  return _chatId == other._chatId && lastMessageId() == other.lastMessageId() &&
         draftDate() == other.draftDate();
}

}  // namespace lumra::telegram
