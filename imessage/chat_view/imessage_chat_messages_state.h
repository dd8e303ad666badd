#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/async_lock.h"
#include "core/future_notifier.h"
#include "core/paging_controller.h"
#include "features/chat_suggestions/chat_suggestion_models.h"
#include "imessage/chat_view/chat_item_state.h"
#include "imessage/chat_view/chat_reactions.h"
#include "imessage/chat_view/messages_loader.h"
#include "imessage/models/chat_model.h"
#include "imessage/models/temporary_message_model.h"

namespace lumra::core {
class AppLogger;
}
namespace lumra::features {
class ChatSuggestionsRepository;
class ParticipantsRepository;
}  // namespace lumra::features

namespace lumra::imessage {

class Trivane;

// The message list of one iMessage chat, newest first: pages further back on request, newer
// messages on `syncMessages`, day separators, one new-messages label, and temporary items for
// texts being sent or that failed. Tapbacks fold into `reactions`, renames go to
// `onGroupNameChanged`, new messages to `onNewMessages`. The page key is the guid of the oldest
// message loaded. Starts loading the newest message at once. GUI thread only.
class IMessageChatMessagesState
    : public core::PagingController<std::optional<QString>, ChatItemState> {
 public:
  static constexpr int kPageSize = 30;
  static constexpr int kSuggestionMessages = 20;

  using Suggestions = std::vector<features::ChatMessageSuggestionDto>;
  using OnGroupNameChanged = std::function<void(QString name, QDateTime date)>;
  using OnNewMessages = std::function<void(std::vector<core::NewMessageData>)>;

  // With `ownerAlive` the list's work ends once that expires, so an owner of many lists cuts them
  // all at once and may free them later.
  IMessageChatMessagesState(ChatModel chat, features::ChatSuggestionsRepository& chatSuggestions,
                            Trivane& client, core::AppLogger& logger,
                            OnGroupNameChanged onGroupNameChanged, OnNewMessages onNewMessages,
                            features::ParticipantsRepository& people,
                            std::optional<std::weak_ptr<const bool>> ownerAlive = std::nullopt);
  ~IMessageChatMessagesState() override;

  // Appends the page older than `pageKey`; a failure becomes the page error.
  QCoro::Task<> loadNextPage(std::optional<QString> pageKey, bool loadOnlyFirstItem = false);
  // Inserts every message newer than the newest listed; one sync at a time.
  QCoro::Task<> syncMessages();
  // StateError "wrong chat guid" for another chat's record.
  void updateChat(ChatModel chat);

  // Each shows at once and completes when the local database has the change.
  QCoro::Task<> addSendingMessage(core::TemporaryObjectId id, QString text,
                                  std::optional<MessageModel> replyToMessage,
                                  bool updateInCache = true);
  // StateError "sending message not found" when no sending item has that id.
  QCoro::Task<> markMessageAsUnsent(core::TemporaryObjectId id, bool updateInCache = true);
  QCoro::Task<> removeUnsentMessage(core::TemporaryObjectId id);

  // Answers the token that removes this temporary reaction, and only it.
  std::uint64_t addTemporaryReaction(const QString& messageGuid, const MessageReactionType& type);
  void removeTemporaryReaction(const QString& messageGuid, std::uint64_t token);

  // Asks for suggestions to the newest texts; a failure is kept and thrown.
  QCoro::Task<> updateMessagesSuggestions();

  const ChatModel& chat() const { return _chat; }
  bool isDone() const { return _isDone; }
  // The first load found a message.
  bool isInitialized() const { return _isInitialized; }
  // The newest message of the page loaded last, older or newer.
  const std::optional<IMessageObjectId>& lastMessageId() const { return _lastMessageId; }
  core::FutureNotifier<Suggestions>& messagesSuggestions() { return _messagesSuggestions; }
  ChatReactions::Notifier& reactions() { return _reactions.notifier(); }

  void dispose() override;

 protected:
  // The repository's syncs and sends read the newest messages and the temporary items only;
  // paging back loads the others again.
  void keepNewestPage() override;

 private:
  IMessageObjectId dialogId() const { return IMessageObjectId(_chat.guid); }
  MessagesLoaderToOlder& olderLoader();
  MessagesLoaderToNewer& newerLoader();
  // Tapbacks and renames leave the page.
  std::vector<MessagePtr> resolveMessages(const std::vector<MessagePtr>& page);
  void onNewerPageLoaded(std::vector<MessagePtr> page);
  std::optional<QString> initialLastGuid() const;
  void confirmTemporaryItems(const std::vector<MessagePtr>& page, std::vector<ChatItemState>& items);
  // Places the new-messages label, then tells the listeners.
  void publish(std::vector<ChatItemState> items);
  void publishPage(std::vector<ChatItemState> page, std::optional<std::optional<QString>> nextKey);
  QCoro::Task<> syncUnderLock();
  QCoro::Task<> loadTemporaryMessages();
  // The stored sends that the database does not show as sent, oldest first; deletes the others.
  QCoro::Task<std::vector<TemporaryMessageModel>> dropConfirmedSends(
      std::vector<TemporaryMessageModel> stored);
  QCoro::Task<> loadChatSuggestionsFromCache(IMessageObjectId newestId);
  QCoro::Task<Suggestions> getSuggestions(std::vector<MessageChatItem> items);

  ChatModel _chat;
  features::ChatSuggestionsRepository& _chatSuggestions;
  Trivane& _client;
  core::AppLogger& _logger;
  OnGroupNameChanged _onGroupNameChanged;
  OnNewMessages _onNewMessages;
  features::ParticipantsRepository& _people;
  std::unique_ptr<MessagesLoaderToOlder> _olderLoader;
  std::unique_ptr<MessagesLoaderToNewer> _newerLoader;
  core::AsyncLock _syncLock;
  bool _isDone = true;
  bool _isInitialized = false;
  std::optional<IMessageObjectId> _lastMessageId;
  core::FutureNotifier<Suggestions> _messagesSuggestions{Suggestions{}, false};
  ChatReactions _reactions;
  // The list's own liveness, unless its owner's stands for it.
  std::shared_ptr<const bool> _ownAlive;
  // What every await checks.
  std::weak_ptr<const bool> _alive;
};

}  // namespace lumra::imessage
