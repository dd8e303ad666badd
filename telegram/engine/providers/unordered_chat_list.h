#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <unordered_map>
#include <vector>

#include "core/observable.h"
#include "core/update_notifier.h"
#include "telegram/engine/providers/brief_chat_info.h"

namespace lumra::telegram {

// The chats of one TDLib chat list, unordered. A chat is admitted once the list was told that
// it was added, has a position with an order other than 0 and a last message, in any order;
// it leaves at order 0 or when it has no last message any more. The list notifies when its
// membership (or a member's position) changes, at most once per update; a member's own holder in
// `chats` notifies when its last message or draft changes. GUI thread only.
class UnorderedChatList : public core::ChangeNotifier {
 public:
  // `list` is a TDLib chatList; `folderInfo` the chatFolderInfo of a folder's list.
  explicit UnorderedChatList(nlohmann::json list,
                             std::optional<nlohmann::json> folderInfo = std::nullopt);

  const nlohmann::json& list() const { return _list; }
  const std::optional<nlohmann::json>& folderInfo() const { return _folderInfo; }
  void setFolderInfo(nlohmann::json folderInfo) { _folderInfo = std::move(folderInfo); }
  // Member holders by chat id; a holder lives on before admission and after leaving.
  core::UpdateNotifier<std::int64_t, BriefChatInfo>& chats() { return _chats; }

  // The members, in the order the list first heard of each.
  std::vector<BriefChatInfo> value() const;

  void processUpdate(const TdObject& update);

 private:
  // What has arrived of a chat not yet admitted: parts of the updates it came in.
  struct ChatCandidate {
    bool isAddedInList = false;
    TdObject pos = nullptr;
    TdObject message = nullptr;
    TdObject draftMessage = nullptr;
  };

  bool isThisList(const nlohmann::json& other) const;
  const nlohmann::json* positionInThisList(const nlohmann::json& update) const;
  bool isMember(std::int64_t chatId);
  void updateChatPosition(std::int64_t chatId, TdObject position);
  void updateLastMessage(std::int64_t chatId, TdObject message);
  void updateDraftMessage(std::int64_t chatId, TdObject draft);
  void leave(std::int64_t chatId);
  void addDataToCandidate(std::int64_t chatId, ChatCandidate data);
  void checkChatCandidate(std::int64_t chatId);

  nlohmann::json _list;
  std::optional<nlohmann::json> _folderInfo;
  core::UpdateNotifier<std::int64_t, BriefChatInfo> _chats;
  std::unordered_map<std::int64_t, ChatCandidate> _candidates;
  bool _changed = false;
};

}  // namespace lumra::telegram
