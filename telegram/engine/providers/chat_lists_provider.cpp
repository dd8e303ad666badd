/*
 * Routes TDLib's chat updates to the main list and the folder lists, and rebuilds the folder set
 * when TDLib reports its folders. The main list exists from attach on, a folder list from the
 * first updateChatFolders that names it. Asking for more chats returns none directly: TDLib
 * delivers them as updates, which take the same route.
 */
#include "telegram/engine/providers/chat_lists_provider.h"

#include <algorithm>

#include "telegram/engine/tdlib/td_fields.h"
#include "telegram/engine/tdlib_core_exception.h"

namespace lumra::telegram {

namespace {
using nlohmann::json;
constexpr const char* kChatListsSource = "ChatListsProvider";
}  // namespace

QCoro::Task<> ChatListsProvider::attach(TdlibToolbox toolbox) {
  co_await TdlibDataEventsProvider::attach(std::move(toolbox));
  // Attaching again replaces the main list, so pointers obtained earlier from chatListMain or
  // chatLists become invalid.
  _chatListMain = std::make_unique<UnorderedChatList>(json{{"@type", "chatListMain"}});
}

std::vector<UnorderedChatList*> ChatListsProvider::chatLists() const {
  std::vector<UnorderedChatList*> lists;
  for (const auto& folder : _folderLists) lists.push_back(folder.get());
  if (_chatListMain) {
    // With three folders, position 1 puts the main list after the first; a negative position
    // counts as 0 and 9 becomes 3, the end.
    const auto at =
        std::clamp<std::size_t>(std::size_t(std::max(_mainChatListPosition, 0)), 0, lists.size());
    lists.insert(lists.begin() + std::ptrdiff_t(at), _chatListMain.get());
  }
  return lists;
}

QCoro::Task<> ChatListsProvider::requestLoadingMoreChats() {
  // The main list is TDLib's default when no chat_list is named.
  json request = {{"@type", "loadChats"}, {"chat_list", nullptr}, {"limit", kLoadChatsLimit}};
  std::optional<json> answer;
  if (box()) answer = co_await box()->invoke(std::move(request));
  if (answer && td::typeOf(*answer) == "ok") co_return;
  // TDLib also answers with an error once all chats are loaded, so this throw is the ordinary end
  // of paging too.
  if (answer && td::typeOf(*answer) == "error")
    throw TdlibCoreException::fromTd(kChatListsSource, *answer);
  throw TdlibCoreException("Can't load chats anymore", kChatListsSource);
}

void ChatListsProvider::updatesListener(const TdObject& update) {
  const auto type = td::typeOf(*update);
  if (type == "updateChatFolders") {
    updateChatFolders(*update);
  } else if (type == "updateChatAddedToList" || type == "updateChatPosition" ||
             type == "updateChatLastMessage" || type == "updateChatDraftMessage") {
    // One update can carry positions in several lists, so it goes to all of them.
    for (auto* list : chatLists()) list->processUpdate(update);
  }
}

void ChatListsProvider::updateChatFolders(const json& update) {
  _mainChatListPosition = int(td::mainChatListPositionOf(update));
  // Built in the new order: from folders 1, 2, 3 to 3, 1, 4 the lists of 3 and 1 are moved over, 4
  // is created and 2 is destroyed.
  std::vector<std::unique_ptr<UnorderedChatList>> lists;
  for (const auto& folderInfo : td::chatFoldersOf(update)) {
    const std::int64_t id = td::idOf(folderInfo);
    // A list moved out in an earlier round leaves a null pointer behind, hence the test before its
    // folder info is read.
    auto kept = std::find_if(_folderLists.begin(), _folderLists.end(), [id](const auto& list) {
      return list && td::idOf(*list->folderInfo()) == id;
    });
    if (kept != _folderLists.end()) {
      // Same folder, perhaps renamed: its members stay, its info is the new one.
      (*kept)->setFolderInfo(folderInfo);
      lists.push_back(std::move(*kept));
    } else {
      lists.push_back(std::make_unique<UnorderedChatList>(
          json{{"@type", "chatListFolder"}, {"chat_folder_id", id}}, folderInfo));
    }
  }
  // Lists of folders that are gone go with the old vector.
  _folderLists = std::move(lists);
  // Comes after the exchange, so listeners that read folderLists find the new set.
  notifyListeners();
}

}  // namespace lumra::telegram
