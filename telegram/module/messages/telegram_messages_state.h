#pragma once

#include <QCoroTask>
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <unordered_map>
#include <vector>

#include "core/async_lock.h"
#include "core/completer.h"
#include "core/future_notifier.h"
#include "core/paging_controller.h"
#include "features/chat_suggestions/chat_suggestion_models.h"
#include "telegram/engine/providers/messages_provider.h"
#include "telegram/module/messages/account_sources.h"
#include "telegram/module/messages/telegram_message_state.h"

namespace lumra::features {
class ChatSuggestionsRepository;
class ParticipantsRepository;
}  // namespace lumra::features

namespace lumra::telegram {

using TelegramMessageStatePtr = std::shared_ptr<TelegramMessageState>;

// One chat's messages, newest first, loaded a page at a time from the chat's last message back
// and kept live: new, sent and deleted messages change the list as they happen. Also holds the
// chat's reply suggestions and permissions for its view. Page loads, reloads and updates run
// one at a time, in arrival order. The listed messages take their own updates from the one
// follower of the chat's message updates, by id. GUI thread only.
class TelegramMessagesState
    : public core::PagingController<std::optional<std::int64_t>, TelegramMessageStatePtr> {
 public:
  static constexpr int kSuggestionMessages = 20;

  // Yields the chat's current last message (a TDLib message, null for none) or fails.
  using LastMessageSource = std::function<QCoro::Task<nlohmann::json>()>;
  using Suggestions = std::vector<features::ChatMessageSuggestionDto>;

  TelegramMessagesState(AccountSources sources, nlohmann::json chat,
                        features::ChatSuggestionsRepository& chatSuggestions,
                        LastMessageSource lastMessage,
                        features::ParticipantsRepository& participants);
  ~TelegramMessagesState() override;

  std::int64_t chatId() const { return _chatId; }
  const nlohmann::json& chat() const { return _chat; }
  // The loaded messages' states, newest first.
  std::vector<TelegramMessageStatePtr> messages() const { return items(); }

  // Opens the chat in TDLib (its answer does not matter), reloads the newest page and lets
  // page requests through from then on.
  QCoro::Task<> openChat();
  // Asks for reply suggestions to the newest loaded messages; nothing with none loaded.
  QCoro::Task<> updateMessagesSuggestions();

  core::FutureNotifier<Suggestions>& suggestions() { return _suggestions; }
  // The chat's permissions (a TDLib chatPermissions), set at the first page request.
  core::ValueNotifier<std::optional<nlohmann::json>>& permissions() { return _permissions; }
  // Called with the id of a listed message after its state took an update.
  core::Subscription listenToMessageChanges(std::function<void(std::int64_t)> listener) {
    return _messageChanges.listen(std::move(listener));
  }

  void dispose() override;

 protected:
  // Sync and mark-read read the newest messages only; paging back loads the others again.
  void keepNewestPage() override;

 private:
  QCoro::Task<> loadNextPage();
  QCoro::Task<> reloadChat();
  QCoro::Task<> handleUpdate(MessageUpdate item);
  void applyUpdate(const nlohmann::json& update);
  void applyToMessage(const MessageUpdate& item);
  // At `index`, or on top for -1 once a page is in.
  void replaceMessage(int index, const nlohmann::json& message);
  void removeMessages(const std::vector<std::int64_t>& ids);
  TelegramMessageStatePtr stateOf(const nlohmann::json& message);
  std::vector<TelegramMessageStatePtr> statesOf(const std::vector<nlohmann::json>& messages);
  int indexOf(std::int64_t messageId) const;
  QCoro::Task<> loadChatSuggestionsFromCache(std::int64_t lastMessageId);
  QCoro::Task<Suggestions> getSuggestions(std::vector<nlohmann::json> messages);
  QCoro::Task<features::ChatMessageForSuggestionDto> getChatMessageForSuggestionDto(
      nlohmann::json message);
  void clearSuggestions() { _suggestions.setData({}); }
  MessagesProvider& messagesProvider() const;

  AccountSources _sources;
  nlohmann::json _chat;
  std::int64_t _chatId;
  features::ChatSuggestionsRepository& _chatSuggestions;
  LastMessageSource _lastMessage;
  features::ParticipantsRepository& _participants;

  core::AsyncLock _mutex;
  core::FutureNotifier<Suggestions> _suggestions{Suggestions{}, false};
  core::ValueNotifier<std::optional<nlohmann::json>> _permissions;
  core::Completer<> _opened;
  // Whether a page (or a reload) has put items in; before that a new message is not listed.
  bool _listed = false;
  // Never hands out a disposed state: a replaced message's entry takes its new state and a
  // deleted message's entry goes.
  std::unordered_map<std::int64_t, TelegramMessageStatePtr> _states;
  core::Subscription _updates;
  core::Subscription _messageUpdates;
  core::ListenerList<std::int64_t> _messageChanges;
  std::shared_ptr<const bool> _alive = std::make_shared<const bool>(true);
};

}  // namespace lumra::telegram
