#pragma once

#include <QCoroTask>
#include <QString>
#include <chrono>
#include <memory>
#include <optional>

#include "conversation/chat/send_later_messages_visibility_state.h"
#include "core/events/app_event.h"
#include "core/rate_limit.h"
#include "imessage/chat_view/imessage_chat_messages_state.h"
#include "imessage/chat_view/imessage_chat_services.h"
#include "imessage/module/unconfirmed_send_error.h"

class QPlainTextEdit;

namespace lumra::imessage {

class IMessageChatView;

// The chat view's state and actions: finding the chat's message list, sending, scheduling,
// replying, marking done, suggestions, drafts and scrolling to a quoted message. Owned by its
// view, whose input, list and toasts it drives. GUI thread only.
class IMessageChatViewWm {
 public:
  static constexpr std::chrono::milliseconds kStateLookInterval{100};
  static constexpr std::chrono::milliseconds kDraftDelay{5000};

  static inline const QString kSendFailed = QStringLiteral("Failed to send message");
  static inline const QString kReplyFailed = QStringLiteral("Failed to send reply message");
  // Messages was handed the text but did not show it: it may have gone out, and a retry looks
  // before it sends again.
  static inline const QString kSendUnconfirmed =
      QString::fromLatin1(UnconfirmedSendError::kMessage);
  static inline const QString kDeleteFailed = QStringLiteral("Failed to delete message");
  static inline const QString kScheduleFailed = QStringLiteral("Failed to schedule message");
  static inline const QString kNotFound = QStringLiteral("Message not found");
  static inline const QString kScheduled = QStringLiteral("Scheduled message for ");

  IMessageChatViewWm(IMessageChatView& view, IMessageChatServices services,
                     IMessageObjectId dialogId,
                     conversation::SendLaterMessagesVisibilityState* visibility);
  ~IMessageChatViewWm();

  void initState();
  void dispose();

  const IMessageObjectId& dialogId() const { return _dialogId; }
  IMessageChatMessagesState* chatMessagesState() const { return _state; }
  bool isMessagesStateReady() const { return _state != nullptr; }
  bool isFocusingMessage() const { return _isFocusingMessage; }
  bool hasText() const { return _hasText; }
  const std::optional<core::EnableSendLaterMessageMode>& sendLaterMode() const {
    return _sendLaterMode;
  }
  const std::shared_ptr<const MessageModel>& replyTo() const { return _replyTo; }
  conversation::SendLaterMessagesVisibilityState& visibility() { return *_visibility; }
  std::shared_ptr<core::ChatModulesAggregator::SendLaterHolder> sendLaterMessages() const {
    return _sendLaterMessages;
  }
  // Whether the chat is a group: the dialog's type while it is listed, else the chat record's.
  bool isGroup() const;
  bool isPersonal() const;
  bool showSuggestionsImmediately() const { return _showSuggestionsImmediately; }

  void onTextInputChanged();
  void onEnterTap();
  void addInputNewLine();
  QCoro::Task<> sendMessage();
  QCoro::Task<> sendLaterMessage();
  QCoro::Task<> onMarkRead();
  void onSelectedMessageToReply(std::shared_ptr<const MessageModel> message);
  void onClearReplyMessage();
  QCoro::Task<> onRemoveUnsentMessage(core::TemporaryObjectId id);
  QCoro::Task<> onRetryUnsentMessage(core::TemporaryObjectId id);
  void onSuggestionPressed(const features::ChatMessageSuggestionDto& suggestion);
  void onGenerateSuggestionsPressed();
  QCoro::Task<> focusMessage(core::UnifiedObjectId messageId);
  // Runs the next older page to its end; false when it failed or none is left.
  QCoro::Task<bool> loadOlderPage();

 private:
  QCoro::Task<> fillDraft();
  QCoro::Task<> waitForMessagesState();
  void attach(IMessageChatMessagesState& state);
  void onAppEvent(const core::AppEventPtr& event);
  // Takes the input's trimmed text and clears the input; empty when there was none.
  QString takeText();
  void emptySuggestions();
  std::optional<QString> newestMessageGuid() const;

  IMessageChatView& _view;
  IMessageChatServices _services;
  IMessageObjectId _dialogId;
  conversation::SendLaterMessagesVisibilityState _ownVisibility;
  conversation::SendLaterMessagesVisibilityState* _visibility;
  std::shared_ptr<core::ChatModulesAggregator::SendLaterHolder> _sendLaterMessages;
  IMessageChatMessagesState* _state = nullptr;
  bool _showSuggestionsImmediately = false;
  bool _hasText = false;
  // While the stored draft is put into the input: that is no edit, so sending stays off.
  bool _fillingDraft = false;
  bool _isFocusingMessage = false;
  std::optional<core::EnableSendLaterMessageMode> _sendLaterMode;
  std::shared_ptr<const MessageModel> _replyTo;
  core::Debouncer _draftSave{kDraftDelay};
  core::Subscription _events;
  core::Subscription _sendLaterModeSubscription;
  core::Subscription _stateSubscription;
  core::Subscription _suggestionsSubscription;
  // While held, the list keeps every page the view loaded.
  std::shared_ptr<void> _shownList;
  bool _disposed = false;
  std::shared_ptr<const bool> _alive = std::make_shared<const bool>(true);
};

}  // namespace lumra::imessage
