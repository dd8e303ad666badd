#pragma once

#include <memory>
#include <vector>

#include "telegram/engine/providers/tdlib_data_events_provider.h"
#include "telegram/engine/providers/unordered_chat_list.h"

namespace lumra::telegram {

// TDLib's main chat list and one list per chat folder, gathered from the per-chat reports.
// Notifies when the set of folder lists changes.
class ChatListsProvider : public TdlibDataEventsProvider {
 public:
  static constexpr int kLoadChatsLimit = 20;

  ChatListsProvider() : TdlibDataEventsProvider("ChatListsProvider") {}

  QCoro::Task<> attach(TdlibToolbox toolbox) override;

  // None before attach.
  UnorderedChatList* chatListMain() const { return _chatListMain.get(); }
  // In TDLib's folder order.
  const std::vector<std::unique_ptr<UnorderedChatList>>& folderLists() const {
    return _folderLists;
  }
  int mainChatListPosition() const { return _mainChatListPosition; }
  // The folder lists with the main list at its place among them.
  std::vector<UnorderedChatList*> chatLists() const;

  // Asks TDLib for more chats of the main list; throws TdlibCoreException (source
  // "ChatListsProvider") on TDLib's error, or "Can't load chats anymore" on anything else.
  QCoro::Task<> requestLoadingMoreChats();

 protected:
  void updatesListener(const TdObject& update) override;

 private:
  void updateChatFolders(const nlohmann::json& update);

  std::unique_ptr<UnorderedChatList> _chatListMain;
  std::vector<std::unique_ptr<UnorderedChatList>> _folderLists;
  int _mainChatListPosition = 0;
};

}  // namespace lumra::telegram
