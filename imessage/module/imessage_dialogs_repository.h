#pragma once

#include <QCoroTask>
#include <QString>
#include <chrono>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "core/chat_module/dialogs_repository.h"
#include "core/clock.h"
#include "core/completer.h"
#include "core/dialogs/unified_dialog_entity.h"
#include "core/ids/temporary_object_id.h"
#include "core/utils/dialog_title_search.h"
#include "core/utils/kept_hash.h"
#include "imessage/chat_view/imessage_chat_messages_state.h"
#include "imessage/models/chat_model.h"
#include "imessage/models/message_reaction.h"
#include "imessage/module/imessage_object_id.h"

namespace lumra::core {
class AnalyticsRepository;
class AppEventsRepository;
class AppLogger;
class MessengerParticipantsRepository;
}  // namespace lumra::core
namespace lumra::features {
class ChatSuggestionsRepository;
class DraftsRepository;
class GroupsRepository;
class NotificationFilterRepository;
class ParticipantsRepository;
}  // namespace lumra::features
namespace lumra::platform {
class WindowFocus;
}  // namespace lumra::platform

namespace lumra::imessage {

class Trivane;

// What the dialogs lean on besides Trivane; all outlive the repository.
struct IMessageDialogsServices {
  core::AppLogger& logger;
  features::ParticipantsRepository& people;
  features::GroupsRepository& groups;
  features::NotificationFilterRepository& notificationFilter;
  features::ChatSuggestionsRepository& chatSuggestions;
  features::DraftsRepository& drafts;
  core::AppEventsRepository& events;
  core::AnalyticsRepository& analytics;
  platform::WindowFocus& windowFocus;
  core::Clock& clock;
};

// A text on its way, shown in its chat until `chat.db` has it.
struct SendingMessage {
  core::TemporaryObjectId id;
  IMessageObjectId dialogId;
  QString text;
  // What a reply quotes, which names its thread; kept whatever the list has loaded.
  std::optional<MessageModel> replyToMessage{};
};

// The chats of `chat.db` as dialogs, newest first. Every sync reads pages of ten chats and stops
// at the first whose last message is unchanged, moving the changed ones to the top; requests
// during a sync fold into one more. Keeps one message list per chat for as long as it lives,
// titles dialogs from the people directory or the group records, and sends texts, replies and
// tapbacks with items shown until Messages confirms them. GUI thread only.
class IMessageDialogsRepository final : public core::DialogsRepository<core::UnifiedDialogEntity> {
 public:
  static constexpr std::int64_t kPageSize = 10;
  static constexpr int kMinSearchScore = core::kMinDialogSearchScore;
  // Group titles made of member names take this many of them.
  static constexpr int kTitleParticipants = 3;
  // How long a placed or failed tapback stays shown as temporary.
  static constexpr std::chrono::milliseconds kTemporaryReactionLinger{500};

  // Each turn of the event loop after the repository went frees up to this many chats' lists and
  // dialogs, fewer once the budget has passed, well within a frame.
  static constexpr std::size_t kChatsFreedPerTurn = 100;
  static constexpr std::chrono::microseconds kReleaseTurnBudget{4000};

  using MessagesStates = std::unordered_map<QString, std::shared_ptr<IMessageChatMessagesState>,
                                            core::KeptHash<QString>>;

  // `participants` may be null: dialogs then keep the address or group identifier as title.
  IMessageDialogsRepository(Trivane& client, core::MessengerParticipantsRepository* participants,
                            IMessageDialogsServices services);
  ~IMessageDialogsRepository() override;

  QCoro::Task<> sync() override;
  // Texts only, else "Unsupported message type".
  QCoro::Task<> sendMessage(std::shared_ptr<const core::SendMessageDTO> dto) override;
  QCoro::Task<> markRead(core::UnifiedObjectId dialogId) override;
  QCoro::Task<DialogList> searchDialogs(QString query) override;
  // Answers after the sync running now, if any.
  QCoro::Task<std::shared_ptr<core::UnifiedDialogEntity>> getDialogById(
      core::UnifiedObjectId dialogId) override;

  // Keyed by chat guid; filled by syncs, never emptied. The lists outlive the repository by a
  // few turns, cut from the client.
  const MessagesStates& messagesStates() const { return _messagesStates; }
  IMessageChatMessagesState* messagesState(const core::UnifiedObjectId& dialogId) const;

  QCoro::Task<> sendTextMessage(core::UnifiedObjectId dialogId, QString text);
  // "message not found" unless the replied message is loaded in its chat's list.
  QCoro::Task<> sendReplyTextMessage(core::UnifiedObjectId dialogId, QString text,
                                     core::UnifiedObjectId replyToMessageId);
  // "unsent message not found" when the item is gone. Sends nothing, and lets the item go, when
  // `chat.db` shows its text sent since it was first tried; a reply goes to the quoted thread.
  QCoro::Task<> retryToSendMessage(core::UnifiedObjectId dialogId, core::TemporaryObjectId id);
  QCoro::Task<> removeUnsentMessage(core::UnifiedObjectId dialogId, core::TemporaryObjectId id);
  QCoro::Task<> markMessageAsUnsent(core::UnifiedObjectId dialogId, core::TemporaryObjectId id);
  QCoro::Task<> addSendingMessage(SendingMessage message);
  // The kind says whether it places or removes the tapback.
  QCoro::Task<> toggleReaction(core::UnifiedObjectId dialogId, core::UnifiedObjectId messageId,
                               MessageReactionType reaction);

 private:
  using EntityPtr = std::shared_ptr<core::UnifiedDialogEntity>;
  using DialogsById = std::unordered_map<QString, EntityPtr, core::KeptHash<QString>>;

  QCoro::Task<> syncDialogs();
  EntityPtr convertChatToDialog(const ChatModel& chat);
  EntityPtr toUnifiedDialog(const ChatModel& chat);
  QCoro::Task<> updateDialogByAdditionalData(EntityPtr dialog, ChatModel chat);
  void syncChatMessagesState(const EntityPtr& dialog, const ChatModel& chat);
  // The list reads what is newer than what it shows.
  QCoro::Task<> catchUp(IMessageChatMessagesState& state);
  void onNewMessages(const std::vector<core::NewMessageData>& messages);
  QCoro::Task<> onGroupNativeNameChanged(IMessageObjectId dialogId, QString name, QDateTime date);
  const MessageModel* loadedMessage(const IMessageChatMessagesState& state,
                                    const QString& guid) const;
  // What a reply to `replied` quotes: its thread's first message, read with it when the list
  // has not loaded that far; `replied` itself when the first message is gone.
  MessageModel threadStartOf(const IMessageChatMessagesState* state,
                             const MessageModel& replied) const;
  QCoro::Task<> replyTo(core::UnifiedObjectId dialogId, QString text, MessageModel replied);
  // When the unsent item was first tried: its stored row's date, else its own.
  QCoro::Task<QDateTime> firstTried(QString chatGuid, UnsentMessageChatItem unsent);
  QCoro::Task<> removeTemporaryReactionLater(QString chatGuid, QString messageGuid,
                                             std::uint64_t token);

  Trivane& _client;
  core::MessengerParticipantsRepository* _participants;
  IMessageDialogsServices _services;
  MessagesStates _messagesStates;
  // The latest entity made for each chat guid, to tell what a sync changed.
  DialogsById _dialogsById;
  std::optional<core::Completer<>> _runningSync;
  bool _rerun = false;
  std::shared_ptr<const bool> _alive = std::make_shared<const bool>(true);
};

}  // namespace lumra::imessage
