/*
 * Runs one open chat for its view: sending, replying, scheduling, drafts, reactions, suggestions
 * and marking as done, with `_changes` telling the view to look again. initState binds the view,
 * the editor and the list and starts listening; dispose ends that and stores the draft. The
 * coroutines that go on using the object after a wait take a weak pointer to `_alive` beforehand
 * and stop if it has expired, since the chat can be closed meanwhile. Text leaves the input as
 * soon as sending starts and is put back if that fails.
 */
#include "whatsapp/chat/whatsapp_chat_view_wm.h"

#include <QPlainTextEdit>

#include "conversation/message_list/message_list_view.h"
#include "core/errors.h"
#include "core/fire_and_forget.h"
#include "core/ui/toast.h"
#include "core/utils/utils.h"
#include "features/drafts/drafts_repository.h"
#include "whatsapp/chat/whatsapp_message_rows.h"
#include "whatsapp/client/page_request_errors.h"
#include "whatsapp/module/whatsapp_message_id.h"

namespace lumra::whatsapp {

namespace {

constexpr auto kWhatsapp = core::MessengerId::whatsapp;

// Two errors keep the cases apart: no repository at all, and a repository that does not hold this
// chat.
std::shared_ptr<WhatsappDialogEntity> loadedDialog(core::ChatModulesAggregator& aggregator,
                                                   const WhatsappWid& chatId) {
  auto* dialogs = aggregator.getModule<WhatsappChatModule>().dialogsRepository();
  if (!dialogs) throw core::StateError("WhatsApp dialogs are not loaded");
  auto dialog = dialogs->getCachedDialogById(chatId);
  if (!dialog) throw core::NotFoundError("Dialog not found");
  return dialog;
}

}  // namespace

// Whether suggestions were there on opening is settled once here; those that arrive later do not
// change it.
WhatsappChatViewWm::WhatsappChatViewWm(WhatsappChatServices& services, WidModel chatId,
                                       conversation::SendLaterMessagesVisibilityState* visibility)
    : _services(services),
      _aggregator(services.conversation.aggregator),
      _chatId(std::move(chatId)),
      _dialog(loadedDialog(_aggregator, _chatId)),
      _visibility(visibility),
      _sendLaterMessages(_aggregator.getSendLaterMessagesForDialog(_chatId)),
      _showSuggestionsImmediately(
          messagesState().suggestions().data().value_or(WaChatMessagesState::Suggestions{}).size() >
          0) {}

WhatsappChatViewWm::~WhatsappChatViewWm() {
  dispose();
}

void WhatsappChatViewWm::initState(QWidget& view, QPlainTextEdit* editor,
                                   conversation::MessageListView& list) {
  _view = &view;
  _editor = editor;
  _list = &list;
  _appEvents = _services.conversation.appEvents.eventsStream().listen(
      [this](const core::AppEventPtr& event) { onAppEvent(event); });
  // The editor is both sender and context of this connection, and dispose disconnects by that same
  // pair.
  if (_editor)
    QObject::connect(_editor, &QPlainTextEdit::textChanged, _editor,
                     [this] { onTextInputChanged(); });
  _dialogSubscription = _dialog->addListener([this] { onDialogChanged(); });
  _unreadCount = _dialog->unreadCount().value_or(0);
  core::fireAndForget(restoreDraft(), "restoring a WhatsApp draft");
  // Held until dispose resets it, for as long as this chat is on screen.
  _shownList = messagesState().show();
  // A list too short to fill the chat is started afresh: with 9 messages held it is reset and the
  // first page requested, with 10 it is used as it is.
  if (messagesState().items().size() < 10) {
    messagesState().reset(std::nullopt);
    messagesState().requestNextPage();
  }
}

void WhatsappChatViewWm::dispose() {
  // The view's destructor calls this and the destructor here calls it again; the second call must
  // not store the draft twice.
  if (_disposed) return;
  _disposed = true;
  _appEvents.cancel();
  _dialogSubscription.cancel();
  // A delayed write is no longer needed, as the editor's present text is stored right below.
  _draftDebounce.cancel();
  if (_editor) {
    QObject::disconnect(_editor, nullptr, _editor, nullptr);
    core::fireAndForget(_services.drafts.createOrUpdateDraft(_chatId, _editor->toPlainText()),
                        "storing a WhatsApp draft");
  }
  _changes.dispose();
  _shownList.reset();
}

void WhatsappChatViewWm::onAppEvent(const core::AppEventPtr& event) {
  if (event->as<core::FocusChatInput>()) {
    focusInput();
  } else if (const auto* mode = event->as<core::EnableSendLaterMessageMode>()) {
    if (!(mode->dialogId == _chatId)) return;
    _sendLaterMode = SendLaterMode{mode->sendDate, mode->type};
    _changes.notifyListeners();
  } else if (const auto* focus = event->as<core::FocusMessage>()) {
    // The event does not say which chat it means; focusMessage ignores a message its list does not
    // hold.
    if (focus->messageId.is<WhatsappMessageId>())
      core::fireAndForget(focusMessage(focus->messageId.as<WhatsappMessageId>().nativeValue()),
                          "focusing a WhatsApp message");
  }
}

void WhatsappChatViewWm::onTextInputChanged() {
  // Text put in from code while the input is not focused, or by restoreDraft, changes neither the
  // has-text flag nor the stored draft.
  if (!_editor || !_editor->hasFocus() || _restoringDraft) return;
  const QString text = _editor->toPlainText().trimmed();
  const bool hasText = !text.isEmpty();
  // Listeners hear only of the step between empty and not empty: typing "h" and then "hi" notifies
  // once. Blanks alone count as empty.
  if (hasText != _hasText) {
    _hasText = hasText;
    _changes.notifyListeners();
  }
  if (hasText) {
    _draftDebounce.call([this, text] {
      core::fireAndForget(_services.drafts.createOrUpdateDraft(_chatId, text),
                          "storing a WhatsApp draft");
    });
  } else {
    // Cancelled before the delete, or a write still waiting would bring the draft back.
    _draftDebounce.cancel();
    core::fireAndForget(_services.drafts.deleteDraft(_chatId), "deleting a WhatsApp draft");
  }
}

void WhatsappChatViewWm::onDialogChanged() {
  const int count = _dialog->unreadCount().value_or(0);
  // The dialog also reports changes that have nothing to do with the unread count; those stop
  // here.
  if (count == _unreadCount) return;
  _unreadCount = count;
  _changes.notifyListeners();
}

QCoro::Task<> WhatsappChatViewWm::restoreDraft() {
  const std::weak_ptr<const bool> alive = _alive;
  // Each awaited call is started first and awaited by name: arguments built inside a co_await
  // expression are destroyed twice by the compiler in use.
  auto reading = _services.drafts.getDraft(_chatId);
  auto draft = co_await std::move(reading);
  // The liveness test stands first because reading `_editor` needs the object to exist still.
  if (alive.expired() || !draft || !_editor) co_return;
  // Only typing counts as text to send: a restored draft leaves the has-text flag as it is,
  // even when the input already has the focus.
  _restoringDraft = true;
  // setPlainText emits textChanged before it returns, so the flag around it is enough for
  // onTextInputChanged to skip this edit.
  _editor->setPlainText(draft->content);
  _restoringDraft = false;
}

void WhatsappChatViewWm::onEnterTap() {
  if (!_hasText) {
    focusInput();
  } else if (_sendLaterMode) {
    core::fireAndForget(sendLaterMessage(), "scheduling a WhatsApp message");
  } else {
    core::fireAndForget(sendMessage(), "sending a WhatsApp message");
  }
}

void WhatsappChatViewWm::addInputNewLine() {
  if (!_editor) return;
  auto cursor = _editor->textCursor();
  if (cursor.isNull()) return;
  // Replaces a selection, if there is one, with the line break.
  cursor.insertText(QStringLiteral("\n"));
  _editor->setTextCursor(cursor);
}

// The steps shared by sending now and sending later, done before the request goes out so the input
// is free at once. It empties the editor and drops the send-later mode, so callers copy the text
// and the mode first.
void WhatsappChatViewWm::startSending() {
  if (_editor) _editor->clear();
  messagesState().suggestions().setData({});
  _services.conversation.analytics.messageSentEvent(kWhatsapp);
  if (_list) _list->startScrollToNewest("scrolling to the newest WhatsApp message");
  _sendLaterMode.reset();
  _changes.notifyListeners();
}

QCoro::Task<> WhatsappChatViewWm::sendMessage() {
  const QString text = _editor ? _editor->toPlainText().trimmed() : QString();
  if (text.isEmpty()) co_return;
  startSending();
  const std::weak_ptr<const bool> alive = _alive;
  // Taken out of the selection so that the preview closes, yet kept here for the whole send: an
  // unconfirmed one offers it again.
  const MessageModelStatePtr reply = std::exchange(_replySelection, nullptr);
  if (reply) _changes.notifyListeners();
  std::optional<MessageId> replyTo;
  if (reply) replyTo = reply->message().id;
  // A text and reply kept from an earlier unconfirmed send go out again under the id they had
  // then.
  const QString sendId = messagesState().takeSendId(text, replyTo);
  bool notSent = false;
  bool unconfirmed = false;
  try {
    auto sending = reply ? messagesState().sendReplyMessage(*replyTo, text, sendId)
                         : _aggregator.sendMessage(std::make_shared<const core::SendTextMessageDTO>(
                               _chatId, text, std::nullopt, sendId));
    co_await std::move(sending);
  } catch (const MessageNotSentError&) {
    notSent = true;
  } catch (const std::exception&) {
    // It may have gone out: only a text known not to have is shown as failed.
    unconfirmed = true;
  }
  if (alive.expired()) co_return;
  // Three endings: known not sent puts the text back and says so; unknown also keeps the send for
  // a later try under the same id; success goes on to mark the chat as done.
  if (notSent) {
    restoreInput(text);
    toast(reply ? kReplyFailed : kSendFailed);
  } else if (unconfirmed) {
    offerUnconfirmed({text, replyTo, sendId}, reply);
    toast(kSendUnconfirmed);
  } else {
    co_await onMarkRead();
  }
}

void WhatsappChatViewWm::offerUnconfirmed(WaChatMessagesState::UnconfirmedSend send,
                                          MessageModelStatePtr reply) {
  // The chat keeps it whatever happens to this view: the same text and reply sent again later,
  // also from a draft, go under its id.
  messagesState().keepUnconfirmed(send);
  // Typed meanwhile: the user has moved on, and the text is not offered again.
  if (_editor && !_editor->toPlainText().isEmpty()) return;
  restoreInput(send.text);
  // A reply chosen while the send was running wins over the old one.
  if (reply && !_replySelection) {
    _replySelection = std::move(reply);
    _changes.notifyListeners();
  }
}

QCoro::Task<> WhatsappChatViewWm::sendLaterMessage() {
  if (!_sendLaterMode) co_return;
  const QString text = _editor ? _editor->toPlainText().trimmed() : QString();
  if (text.isEmpty()) co_return;
  // A copy, because startSending resets the mode and the date is still needed for the request and
  // the message at the end.
  const SendLaterMode mode = *_sendLaterMode;
  _services.conversation.analytics.sendLaterMessageAddedEvent(kWhatsapp, mode.type);
  startSending();
  std::optional<core::UnifiedObjectId> condition;
  // For this type the newest message at the time of scheduling goes along as the reference for
  // anything newer. Other types, and a chat without messages, send no condition.
  if (mode.type == core::SendLaterMessageType::ifNoReply)
    if (const auto newest = messagesState().newestMessage()) condition = toObjectId(newest->id);
  const std::weak_ptr<const bool> alive = _alive;
  bool failed = false;
  try {
    auto adding = _aggregator.addSendLaterMessage(
        core::CreateSendLaterMessageDto{.dialogId = _chatId,
                                        .messageText = text,
                                        .sendDate = mode.sendDate,
                                        .type = mode.type,
                                        .sendIfNewerThanMessageId = condition});
    co_await std::move(adding);
  } catch (const std::exception&) {
    failed = true;
  }
  if (alive.expired()) co_return;
  if (failed) {
    restoreInput(text);
    toast(kScheduleFailed);
    co_return;
  }
  toast(kScheduled + core::Utils::getScheduledMessageTime(mode.sendDate));
}

QCoro::Task<> WhatsappChatViewWm::onMarkRead() {
  _services.conversation.analytics.chatDoneEvent(kWhatsapp);
  // Set before the request, so that listeners can react at once instead of when the answer comes.
  _marking = true;
  _changes.notifyListeners();
  const std::weak_ptr<const bool> alive = _alive;
  bool failed = false;
  try {
    auto marking = _aggregator.markDialogRead(_chatId);
    co_await std::move(marking);
  } catch (const std::exception&) {
    failed = true;
  }
  if (alive.expired()) co_return;
  if (failed) toast(kMarkFailed);
  // With the view hidden by now the flag stays set and nobody is notified.
  if (_view && _view->isVisible()) {
    _marking = false;
    _changes.notifyListeners();
  }
}

QCoro::Task<> WhatsappChatViewWm::focusMessage(MessageId messageId) {
  const QString key = messageKey(messageId);
  // Covers a message of another chat as well as one whose page is not loaded: neither is in the
  // list.
  if (!_list || _list->layout().indexOf(key) < 0) co_return;
  const std::weak_ptr<const bool> alive = _alive;
  auto scrolling = _list->scrollToItem(key);
  co_await std::move(scrolling);
  if (alive.expired()) co_return;
  // Sent only after the scroll has ended, when the list has been brought to the message.
  _services.conversation.appEvents.sendEvent(core::HighlightMessage(toObjectId(messageId)));
}

void WhatsappChatViewWm::onSelectedMessageToReply(MessageModelStatePtr message) {
  _replySelection = std::move(message);
  _changes.notifyListeners();
  focusInput();
}

void WhatsappChatViewWm::onClearReplyMessage() {
  _replySelection = nullptr;
  _changes.notifyListeners();
  focusInput();
}

void WhatsappChatViewWm::changeReaction(MessageId messageId, QString emoji) {
  core::fireAndForget(messagesState().sendReaction(std::move(messageId), std::move(emoji)),
                      "sending a WhatsApp reaction");
  _services.conversation.analytics.reactionSentEvent(kWhatsapp);
}

std::optional<qint64> WhatsappChatViewWm::getParticipantByReaction(
    const ReactionModel& reaction) const {
  // The user's own reaction maps to 0 without a lookup; for others the result may be empty.
  if (reaction.isFromMe) return 0;
  return _services.conversation.participants.getParticipantIdByMessengerParticipantId(
      toObjectId(reaction.senderId));
}

void WhatsappChatViewWm::onGenerateSuggestionsPressed() {
  _services.conversation.analytics.generateMessagesResponseEvent(kWhatsapp, isPersonal());
  core::fireAndForget(messagesState().updateMessagesSuggestions(),
                      "generating WhatsApp reply suggestions");
}

void WhatsappChatViewWm::onSuggestionPressed(const features::ChatMessageSuggestionDto& suggestion) {
  // The texts on offer are gathered for the analytics before the last line of this method clears
  // them.
  std::vector<QString> shown;
  for (const auto& entry :
       messagesState().suggestions().data().value_or(WaChatMessagesState::Suggestions{}))
    shown.push_back(entry.messageText);
  auto& analytics = _services.conversation.analytics;
  analytics.sendGeneratedMessageEvent(kWhatsapp, isPersonal(), shown, suggestion.messageText);
  analytics.messageSentEvent(kWhatsapp);
  core::fireAndForget(sendSuggestion(suggestion.messageText), "sending a WhatsApp suggestion");
  messagesState().suggestions().setData({});
}

// Takes the text by value, since the coroutine outlives the caller's suggestion. The input, its
// draft and the reply selection stay untouched, and a failure is only reported, with no text put
// back.
QCoro::Task<> WhatsappChatViewWm::sendSuggestion(QString text) {
  const std::weak_ptr<const bool> alive = _alive;
  std::optional<QString> failure;
  try {
    auto sending = _aggregator.sendMessage(
        std::make_shared<const core::SendTextMessageDTO>(_chatId, std::move(text)));
    co_await std::move(sending);
  } catch (const MessageNotSentError&) {
    failure = kSendFailed;
  } catch (const std::exception&) {
    failure = kSendUnconfirmed;
  }
  if (failure && !alive.expired()) toast(*failure);
}

void WhatsappChatViewWm::restoreInput(const QString& text) {
  // Only into an empty input: what the user typed during the wait is kept.
  if (_editor && _editor->toPlainText().isEmpty()) _editor->setPlainText(text);
}

void WhatsappChatViewWm::focusInput() {
  if (_editor) _editor->setFocus(Qt::OtherFocusReason);
}

void WhatsappChatViewWm::toast(const QString& text) {
  // Without a visible view the message is dropped, not kept for later.
  if (!_view || !_view->isVisible()) return;
  core::ui::Toast::showMessage(_view, text, {}, {.duration = core::ui::kFailureToastDuration});
}

}  // namespace lumra::whatsapp
