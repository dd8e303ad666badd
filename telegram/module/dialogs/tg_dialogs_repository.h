#pragma once

#include <QCoroTask>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <unordered_map>

#include "core/chat_module/dialogs_repository.h"
#include "core/dialogs/unified_dialog_entity.h"
#include "core/events/app_events_repository.h"
#include "core/rate_limit.h"
#include "telegram/module/dialogs/avatar_download_queue.h"
#include "telegram/module/dialogs/telegram_dialog_entity.h"
#include "telegram/module/messages/account_sources.h"
#include "telegram/module/messages/telegram_messages_state.h"

namespace lumra::features {
class ChatSuggestionsRepository;
class GroupsRepository;
class NotificationFilterRepository;
class ParticipantsRepository;
}  // namespace lumra::features

namespace lumra::telegram {

class ChatListsProvider;
class UnorderedChatList;

// The Telegram dialogs: the current account's main chat list as dialog entities, republished
// at most once per 50 ms, and the per-chat operations the inbox asks of Telegram. Keeps every
// entity it made (reused when its chat comes back), the chats it fetched and each chat's message
// list until `clearData`. Never reports new messages: Telegram notifies by itself. GUI thread
// only.
class TgDialogsRepository final : public core::DialogsRepository<core::UnifiedDialogEntity> {
 public:
  static constexpr std::chrono::milliseconds kRebuildWindow{50};
  // How long the main list stays quiet after `sync` before the sync counts as done.
  static constexpr std::chrono::seconds kSyncSettleTime{5};

  TgDialogsRepository(core::AppEventsRepository& events,
                      features::ChatSuggestionsRepository& chatSuggestions, AccountSources sources,
                      features::NotificationFilterRepository& notificationFilter,
                      features::ParticipantsRepository& participants,
                      features::GroupsRepository& groups);
  ~TgDialogsRepository() override;

  QCoro::Task<> sync() override;
  // Sends text, one prepared content or an album; any other request fails with
  // "Invalid message type: " and its type's name.
  QCoro::Task<> sendMessage(std::shared_ptr<const core::SendMessageDTO> dto) override;
  // Views the unread messages and the one before them, when the chat's list has them.
  QCoro::Task<> markRead(core::UnifiedObjectId dialogId) override;
  // The known chats among TDLib's matches, best title match first.
  QCoro::Task<DialogList> searchDialogs(QString query) override;
  QCoro::Task<std::shared_ptr<core::UnifiedDialogEntity>> getDialogById(
      core::UnifiedObjectId dialogId) override;
  void clearData() override;
  void dispose() override;

  // Fetched once, then cached.
  QCoro::Task<nlohmann::json> getChat(std::int64_t chatId);
  // The chat's last message as TDLib has it now, else as last seen; NotFoundError when never
  // seen.
  QCoro::Task<nlohmann::json> getLastMessage(std::int64_t chatId);
  // NotFoundError "Dialog or chat not found" for a chat neither listed nor fetched.
  TelegramMessagesState& getMessagesState(std::int64_t chatId);
  QCoro::Task<> createDraft(core::UnifiedObjectId dialogId, QString text);
  QCoro::Task<> deleteDraft(core::UnifiedObjectId dialogId);

  // Runs `listener` when the repository starts to forget its chats (a log-out, a reconnect or
  // its end), before their message lists are freed: a page reading them lets go of them.
  [[nodiscard]] core::Subscription onClearing(std::function<void()> listener) {
    return _clearing.listen(std::move(listener));
  }

  // The current account's providers and files.
  const AccountSources& sources() const { return _sources; }
  ChatListsProvider& chatListsProvider() const;
  ChatsProvider& chatsProvider() const;
  MessagesProvider& messagesProvider() const;

 private:
  using EntityPtr = std::shared_ptr<TelegramDialogEntity>;

  void followMainList();
  void onListChanged();
  QCoro::Task<> rebuild();
  EntityPtr makeDialog(UnorderedChatList& list, const nlohmann::json& chat,
                       nlohmann::json lastMessage);
  void makeMessagesState(const nlohmann::json& chat);
  void forgetEverything();

  core::AppEventsRepository& _events;
  features::ChatSuggestionsRepository& _chatSuggestions;
  AccountSources _sources;
  features::NotificationFilterRepository& _notificationFilter;
  features::ParticipantsRepository& _participants;
  features::GroupsRepository& _groups;
  // The one queue of the dialogs' Telegram photos.
  AvatarDownloadQueue _avatars;

  std::unordered_map<std::int64_t, EntityPtr> _dialogsByChat;
  // Shared with the chat list's records: a rebuild copies no message.
  std::unordered_map<std::int64_t, TdObject> _lastMessages;
  std::unordered_map<std::int64_t, std::unique_ptr<TelegramMessagesState>> _messageLists;
  std::unordered_map<std::int64_t, nlohmann::json> _chats;

  // The calls dropped inside a window run once at its end, so no chat of a burst waits for the
  // next change.
  core::Throttler _listThrottle{kRebuildWindow, core::Throttler::Edge::trailing};
  core::Debouncer _syncDone{kSyncSettleTime};
  bool _syncStarted = false;
  UnorderedChatList* _followedList = nullptr;
  core::Subscription _listSubscription;
  core::ListenerList<> _clearing;
  // Counts rebuilds started; only the latest publishes, so a slow one cannot bring back an
  // older list.
  quint64 _rebuildGeneration = 0;
  std::shared_ptr<const bool> _alive = std::make_shared<const bool>(true);
};

}  // namespace lumra::telegram
