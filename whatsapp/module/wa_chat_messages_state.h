#pragma once

#include <QCoroTask>
#include <memory>
#include <optional>
#include <vector>

#include "core/chat_model/enums.h"
#include "core/future_notifier.h"
#include "core/paging_controller.h"
#include "features/chat_suggestions/chat_suggestion_models.h"
#include "whatsapp/client/whatsapp_event.h"
#include "whatsapp/models/wid_model.h"
#include "whatsapp/module/message_model_state.h"

namespace lumra::features {
class ChatSuggestionsRepository;
class ParticipantsRepository;
}  // namespace lumra::features

namespace lumra::whatsapp {

class WhatsappClient;
class WaMediaCacheRepository;

// One chat's messages, newest first: older ones a page at a time from the page, newer and live
// ones added at the front, kept in step with edits, revocations and reactions. Pages leave out
// the types a chat never shows; a live message is shown whatever its type. Also holds the
// chat's reply suggestions. Nothing changes the list before its first page is in. GUI thread
// only.
class WaChatMessagesState
    : public core::PagingController<std::optional<MessageId>, MessageModelStatePtr> {
 public:
  static constexpr int kPageSize = 20;
  static constexpr int kNewerMessagesLimit = 10'000;
  static constexpr int kSuggestionMessages = 20;

  using Suggestions = std::vector<features::ChatMessageSuggestionDto>;

  // A send of this chat whose outcome is unknown.
  struct UnconfirmedSend {
    QString text;
    std::optional<MessageId> replyTo;
    QString sendId;
  };

  WaChatMessagesState(WidModel chatId, features::ChatSuggestionsRepository& chatSuggestions,
                      WhatsappClient& client, core::DialogType dialogType,
                      WaMediaCacheRepository& mediaCache, features::ParticipantsRepository& people);
  ~WaChatMessagesState() override;

  const WidModel& chatId() const { return _chatId; }
  core::DialogType dialogType() const { return _dialogType; }
  // Newest first.
  std::vector<MessageModelStatePtr> messages() const { return items(); }
  std::optional<MessageModel> newestMessage() const;

  // The page older than `pageKey`, or the newest without one. A failure becomes the list's
  // error; nothing is thrown. An answer the list no longer waits for (it was reloaded, or the
  // same page was asked for twice and came already) is dropped.
  QCoro::Task<> loadNextPage(std::optional<MessageId> pageKey);
  // The newest page, unless a page is in already.
  QCoro::Task<> loadFirstPage();
  // Everything newer than the newest loaded message; failures reach the caller.
  QCoro::Task<> loadNewerMessages();

  void onNewMessage(const MessageModel& message);
  void onMessageRevoked(const MessageModel& message);
  void onMessageEdit(const MessageEditData& edit);
  void onMessageReaction(const ReactionModel& reaction);

  // "" withdraws the user's reaction.
  QCoro::Task<> sendReaction(MessageId messageId, QString emoji);
  // Under `sendId`, as the client sends (WhatsappClient::sendMessage).
  QCoro::Task<> sendReplyMessage(MessageId quotedMessageId, QString text, QString sendId);
  // The id a send of `text` with `replyTo` goes out under: that of the unconfirmed send of the
  // same text and reply, so that the page answers it instead of sending again; else a new one.
  // Either way the send takes the unconfirmed one's place.
  QString takeSendId(const QString& text, const std::optional<MessageId>& replyTo);
  // Kept with the chat, whatever view showed it, until a send takes it up or the page reports
  // its message.
  void keepUnconfirmed(UnconfirmedSend send) { _unconfirmed = std::move(send); }

  core::FutureNotifier<Suggestions>& suggestions() { return _suggestions; }
  // Asks for suggestions to the newest loaded messages; nothing with none loaded.
  QCoro::Task<> updateMessagesSuggestions();

  void dispose() override;

 protected:
  // The dialog's preview and sync read the newest messages only; paging back loads the others
  // again. The dropped states are not disposed: a kept message may quote one of them.
  void keepNewestPage() override;

 private:
  MessageModelStatePtr stateFor(const MessageModel& message, bool findExisting);
  std::vector<MessageModelStatePtr> shownStates(const std::vector<MessageModel>& messages);
  MessageModelStatePtr itemOf(const MessageId& id) const;
  // Whether the page after `pageKey` is the one the list waits for.
  bool wantsPage(const std::optional<MessageId>& pageKey) const;
  QCoro::Task<> loadCachedSuggestions(MessageId newestId);
  QCoro::Task<Suggestions> getSuggestions(std::vector<MessageModel> messages);
  QCoro::Task<features::ChatMessageForSuggestionDto> suggestionMessageOf(MessageModel message);
  void clearSuggestions() { _suggestions.setData({}); }

  WidModel _chatId;
  features::ChatSuggestionsRepository& _chatSuggestions;
  WhatsappClient& _client;
  core::DialogType _dialogType;
  WaMediaCacheRepository& _mediaCache;
  features::ParticipantsRepository& _people;
  core::FutureNotifier<Suggestions> _suggestions{Suggestions{}, false};
  // Whether a page has come in; live changes wait for it.
  bool _listed = false;
  std::optional<UnconfirmedSend> _unconfirmed;
  std::shared_ptr<const bool> _alive = std::make_shared<const bool>(true);
};

}  // namespace lumra::whatsapp
