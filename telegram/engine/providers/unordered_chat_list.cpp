/*
 * Turns TDLib chat updates into the membership of one chat list. processUpdate picks the updates
 * that matter here and passes their parts on as shared pieces of the update. Parts of a chat that
 * is not a member gather in `_candidates` until checkChatCandidate can move the chat to `_chats`;
 * for a member, a new message or draft goes straight into its holder. Joining, leaving and moving
 * set `_changed`, which processUpdate clears first and turns into a notification last.
 */
#include "telegram/engine/providers/unordered_chat_list.h"

#include "telegram/engine/tdlib/td_fields.h"

namespace lumra::telegram {

using nlohmann::json;

UnorderedChatList::UnorderedChatList(json list, std::optional<json> folderInfo)
    : _list(std::move(list)), _folderInfo(std::move(folderInfo)) {}

std::vector<BriefChatInfo> UnorderedChatList::value() const {
  std::vector<BriefChatInfo> members;
  for (const auto& info : _chats.values()) members.push_back(info);
  return members;
}

void UnorderedChatList::processUpdate(const TdObject& shared) {
  const json& update = *shared;
  const auto type = td::typeOf(update);
  const std::int64_t chatId = td::chatIdOf(update);
  _changed = false;
  if (type == "updateChatPosition") {
    const json& position = td::positionOf(update);
    if (isThisList(td::listOf(position))) updateChatPosition(chatId, partOf(shared, position));
  } else if (type == "updateChatAddedToList") {
    if (isThisList(td::chatListOf(update))) {
      addDataToCandidate(chatId, {.isAddedInList = true});
      checkChatCandidate(chatId);
    }
  } else if (type == "updateChatLastMessage" || type == "updateChatDraftMessage") {
    // Messages and drafts are taken in even when the update names no position in this list, since
    // a candidate's other parts may come in later updates.
    const json* position = positionInThisList(update);
    if (type == "updateChatLastMessage") {
      updateLastMessage(chatId, partOf(shared, td::lastMessageOf(update)));
    } else {
      updateDraftMessage(chatId, partOf(shared, td::draftMessageOf(update)));
    }
    // The position goes last, so an order of 0 in the same update removes the chat whatever its
    // message or draft has just done.
    if (position) updateChatPosition(chatId, partOf(shared, *position));
  }
  // One notification per update: an admission that comes with the chat's position is one
  // change, not two.
  if (std::exchange(_changed, false)) notifyListeners();
}

bool UnorderedChatList::isThisList(const json& other) const {
  const auto type = td::typeOf(other);
  // Two objects with an empty type do not count as the same list.
  if (type.empty() || type != td::typeOf(_list)) return false;
  // Folder lists share one type, so the folder id decides: folder 2 does not match folder 3. Other
  // lists match by type alone.
  return type != "chatListFolder" || td::chatFolderIdOf(other) == td::chatFolderIdOf(_list);
}

const json* UnorderedChatList::positionInThisList(const json& update) const {
  for (const auto& position : td::positionsOf(update)) {
    if (isThisList(td::listOf(position))) return &position;
  }
  return nullptr;
}

bool UnorderedChatList::isMember(std::int64_t chatId) {
  // A holder without a value stands for a chat that is not a member, so having a holder proves
  // nothing.
  return _chats[chatId].value().has_value();
}

void UnorderedChatList::updateChatPosition(std::int64_t chatId, TdObject position) {
  if (td::orderOf(*position) == 0) {
    leave(chatId);
    return;
  }
  if (isMember(chatId)) {
    // The new position is not stored for a member; listeners are only told that something moved.
    _changed = true;
    return;
  }
  addDataToCandidate(chatId, {.pos = std::move(position)});
  checkChatCandidate(chatId);
}

void UnorderedChatList::updateLastMessage(std::int64_t chatId, TdObject message) {
  if (!message->is_object()) {
    leave(chatId);
    return;
  }
  if (!isMember(chatId)) {
    addDataToCandidate(chatId, {.message = std::move(message)});
    checkChatCandidate(chatId);
    return;
  }
  auto& holder = _chats[chatId];
  // `_changed` stays untouched, so the news goes through this chat's holder and not through the
  // list. The value is there because isMember was checked above.
  holder.set(holder.value()->copyWith(std::move(message)));
}

void UnorderedChatList::updateDraftMessage(std::int64_t chatId, TdObject draft) {
  // A chat without a draft holds none rather than a null object.
  if (!draft->is_object()) draft.reset();
  if (!isMember(chatId)) {
    addDataToCandidate(chatId, {.draftMessage = std::move(draft)});
    checkChatCandidate(chatId);
    return;
  }
  auto& holder = _chats[chatId];
  holder.set(holder.value()->changeDraftMessage(std::move(draft)));
}

void UnorderedChatList::leave(std::int64_t chatId) {
  _chats.deleteById(chatId);
  _changed = true;
}

// Merges one part into what is known of the chat. Fields left at their defaults change nothing, so
// a caller sets only the part it has.
void UnorderedChatList::addDataToCandidate(std::int64_t chatId, ChatCandidate data) {
  ChatCandidate& candidate = _candidates[chatId];
  if (data.isAddedInList) candidate.isAddedInList = true;
  if (data.pos) candidate.pos = std::move(data.pos);
  if (data.message) candidate.message = std::move(data.message);
  if (data.draftMessage) candidate.draftMessage = std::move(data.draftMessage);
}

void UnorderedChatList::checkChatCandidate(std::int64_t chatId) {
  auto found = _candidates.find(chatId);
  if (found == _candidates.end()) return;
  ChatCandidate& candidate = found->second;
  // A draft is not required. With the added flag and a message present, a position of order 5
  // completes the chat, draft or not.
  if (!candidate.isAddedInList || !candidate.pos || !candidate.message) return;
  _chats.addById(chatId, BriefChatInfo(chatId, std::move(candidate.message),
                                       std::move(candidate.draftMessage)));
  // Erased only after its parts were moved out, because `candidate` refers into this entry.
  _candidates.erase(found);
  _changed = true;
}

}  // namespace lumra::telegram
