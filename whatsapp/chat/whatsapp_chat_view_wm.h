#pragma once

#include <QCoroTask>
#include <QPointer>
#include <chrono>
#include <memory>
#include <optional>

#include "conversation/chat/send_later_messages_visibility_state.h"
#include "core/events/app_event.h"
#include "core/observable.h"
#include "core/rate_limit.h"
#include "whatsapp/chat/whatsapp_chat_services.h"
#include "whatsapp/module/whatsapp_chat_module.h"

class QPlainTextEdit;

namespace lumra::conversation {
class MessageListView;
}

namespace lumra::whatsapp {

// The logic of one WhatsApp chat view: sending texts, replies, reactions, suggestions and
// scheduled messages, marking the chat done, keeping the draft, and following the app events
// that focus the input, switch to scheduled sending or point at a message. Owned by the view,
// which hands it the input's editor (none without an input) and the message list.
// GUI thread only.
class WhatsappChatViewWm {
 public:
  static constexpr std::chrono::milliseconds kDraftDelay{5000};
  static inline const QString kSendFailed = QStringLiteral("Failed to send message");
  static inline const QString kReplyFailed = QStringLiteral("Failed to send reply message");
  // A send whose answer was lost: it may have gone out. Sending the text again does not make a
  // second copy.
  static inline const QString kSendUnconfirmed =
      QStringLiteral("Could not confirm that the message was sent");
  static inline const QString kMarkFailed = QStringLiteral("Failed to mark chat as read");
  static inline const QString kScheduleFailed = QStringLiteral("Failed to schedule message");
  static inline const QString kScheduled = QStringLiteral("Scheduled message for ");

  struct SendLaterMode {
    QDateTime sendDate;
    core::SendLaterMessageType type;
  };
  // Throws when the aggregator has no WhatsApp module, the module no dialogs, or the
  // dialogs no loaded chat `chatId`.
  WhatsappChatViewWm(WhatsappChatServices& services, WidModel chatId,
                     conversation::SendLaterMessagesVisibilityState* visibility);
  ~WhatsappChatViewWm();

  void initState(QWidget& view, QPlainTextEdit* editor, conversation::MessageListView& list);
  void dispose();

  WhatsappChatServices& services() { return _services; }
  const WhatsappWid& chatId() const { return _chatId; }
  WhatsappDialogEntity& dialog() { return *_dialog; }
  WaChatMessagesState& messagesState() { return _dialog->messagesState(); }
  conversation::SendLaterMessagesVisibilityState& sendLaterMessagesVisibilityState() {
    return _visibility ? *_visibility : _ownVisibility;
  }
  std::shared_ptr<core::ChatModulesAggregator::SendLaterHolder> sendLaterMessagesNotifier() {
    return _sendLaterMessages;
  }
  bool showSuggestionsImmediately() const { return _showSuggestionsImmediately; }

  // Told of every change of what the controls show: the has-text flag, the send-later mode,
  // the reply selection, the unread count and the marking flag.
  core::ChangeNotifier& changes() { return _changes; }
  bool hasText() const { return _hasText; }
  const std::optional<SendLaterMode>& sendLaterMode() const { return _sendLaterMode; }
  const MessageModelStatePtr& replySelection() const { return _replySelection; }
  int unreadCount() const { return _unreadCount; }
  bool showChatUnreadLabel() const { return _unreadCount != 0 && !_marking; }

  void onEnterTap();
  void addInputNewLine();
  QCoro::Task<> sendMessage();
  QCoro::Task<> sendLaterMessage();
  QCoro::Task<> onMarkRead();
  QCoro::Task<> focusMessage(MessageId messageId);
  void onSelectedMessageToReply(MessageModelStatePtr message);
  void onClearReplyMessage();
  void changeReaction(MessageId messageId, QString emoji);
  std::optional<qint64> getParticipantByReaction(const ReactionModel& reaction) const;
  void onGenerateSuggestionsPressed();
  void onSuggestionPressed(const features::ChatMessageSuggestionDto& suggestion);

 private:
  void onAppEvent(const core::AppEventPtr& event);
  void onTextInputChanged();
  void onDialogChanged();
  QCoro::Task<> restoreDraft();
  QCoro::Task<> sendSuggestion(QString text);
  // What every send does first: takes the text out of the input and returns to plain sending.
  void startSending();
  // A failed send puts its text back, unless the user typed something new meanwhile.
  void restoreInput(const QString& text);
  // Offers the send again: its text and reply selection go back, and the chat keeps its id.
  void offerUnconfirmed(WaChatMessagesState::UnconfirmedSend send, MessageModelStatePtr reply);
  void focusInput();
  void toast(const QString& text);
  bool isPersonal() const { return _dialog->dialogType() == core::DialogType::user; }

  WhatsappChatServices& _services;
  core::ChatModulesAggregator& _aggregator;
  WhatsappWid _chatId;
  std::shared_ptr<WhatsappDialogEntity> _dialog;
  conversation::SendLaterMessagesVisibilityState* _visibility;
  conversation::SendLaterMessagesVisibilityState _ownVisibility;
  std::shared_ptr<core::ChatModulesAggregator::SendLaterHolder> _sendLaterMessages;
  bool _showSuggestionsImmediately = false;

  QPointer<QWidget> _view;
  QPointer<QPlainTextEdit> _editor;
  QPointer<conversation::MessageListView> _list;
  core::ChangeNotifier _changes;
  bool _hasText = false;
  bool _restoringDraft = false;
  std::optional<SendLaterMode> _sendLaterMode;
  MessageModelStatePtr _replySelection;
  int _unreadCount = 0;
  bool _marking = false;
  core::Debouncer _draftDebounce{kDraftDelay};
  core::Subscription _appEvents;
  core::Subscription _dialogSubscription;
  // While held, the list keeps every page the view loaded.
  std::shared_ptr<void> _shownList;
  bool _disposed = false;
  std::shared_ptr<const bool> _alive = std::make_shared<const bool>(true);
};

}  // namespace lumra::whatsapp
