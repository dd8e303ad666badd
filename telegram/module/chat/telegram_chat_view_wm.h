#pragma once

#include <QCoroTask>
#include <QString>
#include <chrono>
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <unordered_map>
#include <vector>

#include "conversation/chat/send_later_messages_visibility_state.h"
#include "conversation/input/input_media_item.h"
#include "core/completer.h"
#include "core/dialogs/unified_dialog_entity.h"
#include "core/events/app_event.h"
#include "core/ids/telegram_object_id.h"
#include "core/rate_limit.h"
#include "features/chat_suggestions/chat_suggestion_models.h"
#include "telegram/module/chat/telegram_chat_services.h"
#include "telegram/module/chat/telegram_reply_message_preview.h"
#include "telegram/module/message/telegram_message_reactions_dependency.h"
#include "telegram/module/messages/telegram_messages_state.h"

class QPlainTextEdit;

namespace lumra::telegram {

class TelegramChatView;

// The Telegram chat view's state and actions: the chat's message list and unread count, the
// input with its draft, pending attachments and reply target, sending now and later, marking
// done, suggestions and scrolling to a quoted message. Owned by its view, whose input, list and
// toasts it drives. GUI thread only.
class TelegramChatViewWm {
 public:
  static constexpr std::chrono::milliseconds kDraftDelay{5000};
  static constexpr int kMaxAttachments = 10;
  static constexpr std::uint32_t kReplyAuthorColor = 0xFF2C77B0;

  static inline const QString kSendFailed = QStringLiteral("Failed to send message");
  static inline const QString kTooManyFiles =
      QStringLiteral("Up to 10 files can be sent at once for now");
  static inline const QString kNoMediaLater =
      QStringLiteral("Media currently is not supported in send later mode");
  static inline const QString kScheduled = QStringLiteral("Scheduled message for ");

  TelegramChatViewWm(TelegramChatView& view, TelegramChatServices services, std::int64_t chatId,
                     conversation::SendLaterMessagesVisibilityState* visibility);
  ~TelegramChatViewWm();

  void initState();
  void dispose();

  std::int64_t chatId() const { return _chatId; }
  const core::TelegramObjectId& dialogId() const { return _dialogId; }
  // Null when the chat has no message list (neither listed nor fetched), or once the module
  // forgot the account's chats.
  TelegramMessagesState* messagesState() const { return _messagesState; }
  // Null until loaded; stays null when it cannot be.
  const std::optional<nlohmann::json>& chat() const { return _chat; }
  int unreadCount() const { return _unreadCount; }
  bool canSend() const { return _canSend; }
  // Whether the chat lets the user write: allowed while its permissions are unknown.
  bool canSendBasicMessages() const;
  bool showSuggestionsImmediately() const { return _showSuggestionsImmediately; }
  conversation::SendLaterMessagesVisibilityState& visibility() { return *_visibility; }
  std::shared_ptr<core::ChatModulesAggregator::SendLaterHolder> sendLaterMessages() const {
    return _sendLaterMessages;
  }
  const std::optional<core::EnableSendLaterMessageMode>& sendLaterMode() const {
    return _sendLaterMode;
  }
  const std::optional<TelegramReplyMessagePreview>& replyTarget() const { return _replyTarget; }
  std::vector<conversation::InputMediaItem> attachments() const;
  // True for private and secret chats, and while the chat is unknown.
  bool isPersonal() const;

  void onTextInputChanged();
  void onEnterTap();
  void addInputNewLine();
  QCoro::Task<> sendMessage();
  QCoro::Task<> sendLaterMessage();
  void onMarkRead();
  void onAddAttachmentPressed();
  void addAttachment(conversation::InputMediaItem item);
  void onClearInputMedia(const conversation::InputMediaItem& item);
  QCoro::Task<> onSelectedMessageToReply(TelegramMessageStatePtr state);
  void onClearReplyMessage();
  std::optional<core::MessageSender> getSender(const nlohmann::json& message) const;
  // The follower of the message's reactions, for its row to keep while built: a row built again
  // while the old one stands (an open menu may hold its reactions) shares it.
  std::shared_ptr<TelegramMessageReactionsDependency> reactionsOf(const nlohmann::json& message);
  void onSuggestionPressed(const features::ChatMessageSuggestionDto& suggestion);
  void onGenerateSuggestionsPressed();
  QCoro::Task<> focusMessage(core::UnifiedObjectId messageId);

 private:
  struct Attachment {
    conversation::InputMediaItem item;
    core::Completer<nlohmann::json> content;
  };
  // What a send took out of the input, given back when it fails.
  struct Taken {
    QString text;
    std::vector<Attachment> attachments;
    std::optional<TelegramReplyMessagePreview> replyTarget;
  };

  void attach(TelegramMessagesState& state);
  void onDialogsCleared();
  QCoro::Task<> loadChat();
  void followDialog();
  void onAppEvent(const core::AppEventPtr& event);
  void recomputeCanSend();
  // Saves or deletes the Telegram draft when the text differs from it: deleting and a forced
  // save at once, a save otherwise after the debounce.
  void updateDraft(bool force);
  QString inputText() const;
  void setInputText(const QString& text);
  void emptySuggestions();
  // Puts a failed send's text, attachments and reply target back while the input is empty.
  void restore(Taken taken);
  bool inputIsEmpty() const;
  QCoro::Task<std::shared_ptr<const core::SendMessageDTO>> messageOf(
      QString text, std::vector<nlohmann::json> contents,
      std::optional<core::UnifiedObjectId> replyTo) const;

  TelegramChatView& _view;
  TelegramChatServices _services;
  std::int64_t _chatId;
  core::TelegramObjectId _dialogId;
  conversation::SendLaterMessagesVisibilityState _ownVisibility;
  conversation::SendLaterMessagesVisibilityState* _visibility;
  std::shared_ptr<core::ChatModulesAggregator::SendLaterHolder> _sendLaterMessages;
  std::shared_ptr<core::UnifiedDialogEntity> _dialog;
  TelegramMessagesState* _messagesState = nullptr;
  std::optional<nlohmann::json> _chat;
  int _unreadCount = 0;
  bool _showSuggestionsImmediately = false;
  bool _canSend = false;
  // The Telegram draft as last read or written.
  QString _draftText;
  // While the draft is put into the input at opening: no edit, so sending stays off.
  bool _fillingDraft = false;
  std::optional<core::EnableSendLaterMessageMode> _sendLaterMode;
  std::optional<TelegramReplyMessagePreview> _replyTarget;
  std::vector<Attachment> _attachments;
  // While some row holds them.
  std::unordered_map<std::int64_t, std::weak_ptr<TelegramMessageReactionsDependency>> _reactions;
  core::Debouncer _draftSave{kDraftDelay};
  core::Subscription _events;
  core::Subscription _sendLaterModeSubscription;
  core::Subscription _dialogSubscription;
  core::Subscription _stateSubscription;
  core::Subscription _suggestionsSubscription;
  core::Subscription _permissionsSubscription;
  // While held, the list keeps every page the view loaded.
  std::shared_ptr<void> _shownList;
  core::Subscription _clearing;
  // Set once the module forgot the account's chats: the repositories may be gone.
  bool _cleared = false;
  // A send waits for its attachments' contents.
  bool _awaitingContents = false;
  bool _disposed = false;
  std::shared_ptr<const bool> _alive = std::make_shared<const bool>(true);
};

}  // namespace lumra::telegram
