/*
 * Connects one iMessage chat's input and message list to the send, schedule, draft and dialog
 * services. initState subscribes to events, starts the draft fill and looks for the chat's message
 * state; attach stores that state in _state, which paging, focusing and suggestions depend on.
 * Sending takes the text out of the input and resets the reply or schedule mode before it awaits
 * the service, then reports a failure as a toast. Coroutines that use members after a suspension
 * first check a weak_ptr to _alive, which dispose resets.
 */
#include "imessage/chat_view/imessage_chat_view_wm.h"

#include <QCoroTimer>
#include <QPlainTextEdit>

#include "conversation/input/suggestion_sending.h"
#include "core/completer.h"
#include "core/errors.h"
#include "core/fire_and_forget.h"
#include "core/utils/utils.h"
#include "imessage/chat_view/imessage_chat_view.h"
#include "imessage/chat_view/imessage_dialogs_access.h"

namespace lumra::imessage {

namespace {
constexpr auto kMessenger = core::MessengerId::imessage;
}

// A null visibility falls back to the object's own _ownVisibility, so _visibility can be
// dereferenced without a check. The send-later holder is looked up with the member _dialogId
// because the parameter has already been moved from; this relies on _dialogId being declared
// before _sendLaterMessages.
IMessageChatViewWm::IMessageChatViewWm(IMessageChatView& view, IMessageChatServices services,
                                       IMessageObjectId dialogId,
                                       conversation::SendLaterMessagesVisibilityState* visibility)
    : _view(view),
      _services(services),
      _dialogId(std::move(dialogId)),
      _visibility(visibility ? visibility : &_ownVisibility),
      _sendLaterMessages(
          services.conversation.aggregator.getSendLaterMessagesForDialog(_dialogId)) {}

IMessageChatViewWm::~IMessageChatViewWm() {
  // dispose runs its body once, so the view may also call it earlier than the destructor does.
  dispose();
}

void IMessageChatViewWm::initState() {
  _events = _services.conversation.appEvents.eventsStream().listen(
      [this](const core::AppEventPtr& event) { onAppEvent(event); });
  _sendLaterModeSubscription = _services.sendLaterMode.listen(
      _dialogId, [this](const core::EnableSendLaterMessageMode& mode) {
        _sendLaterMode = mode;
        _view.rebuild();
      });
  core::fireAndForget(fillDraft(), "imessage draft");
  // The state may exist already, in which case the chat is ready before initState returns;
  // otherwise a coroutine waits for it.
  if (auto* state = _services.dialogs.messagesState(_dialogId)) {
    attach(*state);
  } else {
    core::fireAndForget(waitForMessagesState(), "imessage chat state");
  }
}

void IMessageChatViewWm::dispose() {
  if (_disposed) return;
  _disposed = true;
  // Expiring the token makes suspended coroutines stop at their next check instead of reaching
  // into this object.
  _alive.reset();
  _events = {};
  _sendLaterModeSubscription = {};
  // The pending save is dropped because the text is written straight away below, without waiting
  // for the delay.
  _draftSave.cancel();
  if (auto* editor = _view.editor())
    core::fireAndForget(_services.drafts.createOrUpdateDraft(_dialogId, editor->toPlainText()),
                        "imessage draft");
  _stateSubscription = {};
  _shownList.reset();
}

bool IMessageChatViewWm::isGroup() const {
  if (const auto dialog = _services.dialogs.currentDialog(_dialogId))
    return dialog->dialogType() == core::DialogType::group;
  return _state && _state->chat().isGroup();
}

// This is not the negation of isGroup: with neither a listed dialog nor a state, both return
// false, as they do for a listed dialog that is neither a user nor a group.
bool IMessageChatViewWm::isPersonal() const {
  if (const auto dialog = _services.dialogs.currentDialog(_dialogId))
    return dialog->dialogType() == core::DialogType::user;
  return _state && !_state->chat().isGroup();
}

QCoro::Task<> IMessageChatViewWm::fillDraft() {
  // The token is copied before the first suspension, since afterwards even reading _alive would
  // need a living object.
  std::weak_ptr<const bool> alive = _alive;
  const auto draft = co_await _services.drafts.getDraft(_dialogId);
  if (alive.expired() || !draft) co_return;
  if (auto* editor = _view.editor()) {
    // setPlainText signals the change before it returns, so raising the flag around this one call
    // is enough for onTextInputChanged to skip it.
    _fillingDraft = true;
    editor->setPlainText(draft->content);
    _fillingDraft = false;
  }
}

QCoro::Task<> IMessageChatViewWm::waitForMessagesState() {
  std::weak_ptr<const bool> alive = _alive;
  // Locals carry the loop across its suspensions, so nothing is read through this until the token
  // has been checked.
  auto& dialogs = _services.dialogs;
  const IMessageObjectId dialogId = _dialogId;
  while (true) {
    co_await dialogs.sync();
    if (alive.expired()) co_return;
    if (auto* state = dialogs.messagesState(dialogId)) {
      attach(*state);
      co_return;
    }
    // A sync can end without having made this chat's state. The loop then pauses for
    // kStateLookInterval, 100 ms, and syncs again, with no limit on attempts; it ends when the
    // state appears or the token expires.
    co_await QCoro::sleepFor(kStateLookInterval);
    if (alive.expired()) co_return;
  }
}

void IMessageChatViewWm::attach(IMessageChatMessagesState& state) {
  _state = &state;
  _shownList = state.show();
  const auto& suggestions = state.messagesSuggestions().data();
  // Decided once, from the suggestions present at this moment; ones that arrive later do not
  // change the flag.
  _showSuggestionsImmediately = suggestions && !suggestions->empty();
  _stateSubscription = state.listen([this] { _view.onChatMessagesStateChanged(); });
  _suggestionsSubscription =
      state.messagesSuggestions().addListener([this] { _view.onChatMessagesStateChanged(); });
  core::fireAndForget(state.syncMessages(), "imessage chat sync");
  // Comes last so that the view finds _state set and the listeners in place when it reacts.
  _view.onMessagesStateReady();
}

void IMessageChatViewWm::onAppEvent(const core::AppEventPtr& event) {
  if (dynamic_cast<const core::FocusChatInput*>(event.get())) {
    _view.focusInput();
  } else if (const auto* focus = dynamic_cast<const core::FocusMessage*>(event.get())) {
    core::fireAndForget(focusMessage(focus->messageId), "imessage focus message");
  }
}

void IMessageChatViewWm::onTextInputChanged() {
  auto* editor = _view.editor();
  // A change made while the input lacks focus, or while fillDraft writes to it, leaves both
  // _hasText and the stored draft alone.
  if (!editor || !editor->hasFocus() || _fillingDraft) return;
  const QString text = editor->toPlainText().trimmed();
  const bool hasText = !text.isEmpty();
  // Rebuilds when the input turns from empty to filled or back, not on each key: typing "h" and
  // then "hi" rebuilds once. Text made of spaces counts as empty because it was trimmed.
  if (hasText != _hasText) {
    _hasText = hasText;
    _view.rebuild();
  }
  if (hasText) {
    // The text is captured by value because the save can run after this call has returned.
    _draftSave.call([this, text] {
      core::fireAndForget(_services.drafts.createOrUpdateDraft(_dialogId, text), "imessage draft");
    });
  } else {
    // The waiting save has to go first, or it could write the draft again after the deletion.
    _draftSave.cancel();
    core::fireAndForget(_services.drafts.deleteDraft(_dialogId), "imessage draft");
  }
}

void IMessageChatViewWm::onEnterTap() {
  if (!_hasText) {
    _view.focusInput();
  } else if (_sendLaterMode) {
    core::fireAndForget(sendLaterMessage(), "imessage send later");
  } else {
    core::fireAndForget(sendMessage(), "imessage send");
  }
}

void IMessageChatViewWm::addInputNewLine() {
  auto* editor = _view.editor();
  if (!editor) return;
  // textCursor returns a copy. Inserting through it edits the document and replaces any selection,
  // and setTextCursor then makes its position the visible one.
  QTextCursor cursor = editor->textCursor();
  cursor.insertText(QStringLiteral("\n"));
  editor->setTextCursor(cursor);
}

QString IMessageChatViewWm::takeText() {
  auto* editor = _view.editor();
  const QString text = editor ? editor->toPlainText().trimmed() : QString();
  // Text that is not empty implies that the editor exists, so no second null check is needed. An
  // input holding only spaces is left as it is.
  if (!text.isEmpty()) editor->clear();
  return text;
}

void IMessageChatViewWm::emptySuggestions() {
  if (_state) _state->messagesSuggestions().setData({});
}

QCoro::Task<> IMessageChatViewWm::sendMessage() {
  // Runs before any suspension, so a second call made while a send is pending finds the input
  // empty and stops.
  const QString text = takeText();
  if (text.isEmpty()) co_return;
  emptySuggestions();
  _services.conversation.analytics.messageSentEvent(kMessenger);
  _view.scrollToNewest();
  _sendLaterMode.reset();
  // The exchange ends reply mode for the next message while the local copy keeps the quoted
  // message for the reply id and for choosing the failure text.
  const auto replyTo = std::exchange(_replyTo, nullptr);
  _view.rebuild();
  std::weak_ptr<const bool> alive = _alive;
  auto& aggregator = _services.conversation.aggregator;
  std::optional<core::UnifiedObjectId> replyId;
  if (replyTo) replyId = IMessageObjectId(replyTo->guid);
  // Named, not built in the co_await: g++ 12 destroys such temporaries twice.
  auto dto = std::make_shared<const core::SendTextMessageDTO>(_dialogId, text, replyId);
  try {
    co_await aggregator.sendMessage(std::move(dto));
    // A sent reply also marks the chat done; a plain message does not.
    if (replyTo && !alive.expired()) co_await onMarkRead();
  } catch (const UnconfirmedSendError&) {
    // Handled ahead of the general case so that an uncertain outcome is not announced as a failed
    // send.
    if (!alive.expired()) _view.showToast(kSendUnconfirmed);
  } catch (const std::exception&) {
    if (!alive.expired()) _view.showToast(replyTo ? kReplyFailed : kSendFailed);
  }
}

std::optional<QString> IMessageChatViewWm::newestMessageGuid() const {
  if (!_state) return std::nullopt;
  // Returns the first message item and skips the other kinds in the list, so the result is the
  // newest only as long as items() starts at the newest end.
  for (const auto& item : _state->items())
    if (const auto* message = std::get_if<MessageChatItem>(&item)) return message->message->guid;
  return std::nullopt;
}

QCoro::Task<> IMessageChatViewWm::sendLaterMessage() {
  // Besides stopping a call without a mode, this check makes the dereference in the exchange below
  // valid.
  if (!_sendLaterMode) co_return;
  const QString text = takeText();
  if (text.isEmpty()) co_return;
  // Taking the mode out returns the input to normal sending, so the next Enter sends at once.
  const auto mode = *std::exchange(_sendLaterMode, std::nullopt);
  emptySuggestions();
  _services.conversation.analytics.sendLaterMessageAddedEvent(kMessenger, mode.type);
  _view.scrollToNewest();
  _view.rebuild();
  // Set for ifNoReply alone: it records the newest message known when scheduling, as the mark a
  // later reply is measured against. It stays empty if no state is attached or the list holds no
  // message.
  std::optional<core::UnifiedObjectId> newerThan;
  if (mode.type == core::SendLaterMessageType::ifNoReply)
    if (const auto guid = newestMessageGuid()) newerThan = IMessageObjectId(*guid);
  std::weak_ptr<const bool> alive = _alive;
  core::CreateSendLaterMessageDto dto{
      .dialogId = _dialogId,
      .messageText = text,
      .sendDate = mode.sendDate,
      .type = mode.type,
      .sendIfNewerThanMessageId = newerThan,
  };
  try {
    co_await _services.conversation.aggregator.addSendLaterMessage(std::move(dto));
  } catch (const std::exception&) {
    if (alive.expired()) co_return;
    // The input was cleared for the send: give the text back unless something new was typed.
    auto* editor = _view.editor();
    if (editor && editor->toPlainText().isEmpty()) editor->setPlainText(text);
    _view.showToast(kScheduleFailed);
    co_return;
  }
  if (!alive.expired())
    _view.showToast(kScheduled + core::Utils::getScheduledMessageTime(mode.sendDate));
}

// A plain function that returns the aggregator's task: the event is sent at the call itself, and
// no member is read after a suspension here.
QCoro::Task<> IMessageChatViewWm::onMarkRead() {
  _services.conversation.analytics.chatDoneEvent(kMessenger);
  return _services.conversation.aggregator.markDialogRead(_dialogId);
}

void IMessageChatViewWm::onSelectedMessageToReply(std::shared_ptr<const MessageModel> message) {
  _replyTo = std::move(message);
  _view.rebuild();
  _view.focusInput();
}

void IMessageChatViewWm::onClearReplyMessage() {
  _replyTo = nullptr;
  _view.rebuild();
  _view.focusInput();
}

QCoro::Task<> IMessageChatViewWm::onRemoveUnsentMessage(core::TemporaryObjectId id) {
  std::weak_ptr<const bool> alive = _alive;
  try {
    co_await _services.dialogs.removeUnsentMessage(_dialogId, std::move(id));
  } catch (const std::exception&) {
    if (!alive.expired()) _view.showToast(kDeleteFailed);
  }
}

QCoro::Task<> IMessageChatViewWm::onRetryUnsentMessage(core::TemporaryObjectId id) {
  std::weak_ptr<const bool> alive = _alive;
  try {
    co_await _services.dialogs.retryToSendMessage(_dialogId, std::move(id));
  } catch (const UnconfirmedSendError&) {
    if (!alive.expired()) _view.showToast(kSendUnconfirmed);
  } catch (const std::exception&) {
    if (!alive.expired()) _view.showToast(kSendFailed);
  }
}

void IMessageChatViewWm::onSuggestionPressed(const features::ChatMessageSuggestionDto& suggestion) {
  // Copied out before emptySuggestions clears them, because the send is given the whole shown list
  // as well as the pressed one. Without a state an empty list is passed.
  const auto shown = _state ? _state->messagesSuggestions().data() : std::nullopt;
  conversation::sendPressedSuggestion(_services.conversation, kMessenger, _dialogId, isPersonal(),
                                      shown.value_or(IMessageChatMessagesState::Suggestions{}),
                                      suggestion);
  emptySuggestions();
}

void IMessageChatViewWm::onGenerateSuggestionsPressed() {
  _services.conversation.analytics.generateMessagesResponseEvent(kMessenger, isPersonal());
  if (_state) core::fireAndForget(_state->updateMessagesSuggestions(), "imessage suggestions");
}

QCoro::Task<bool> IMessageChatViewWm::loadOlderPage() {
  auto* state = _state;
  if (!state || !state->nextPageKey()) co_return false;
  // Only the listener holds the completer: a state destroyed while it loads takes it along,
  // which ends this wait instead of leaving it suspended for good. The answer is read as the
  // page ends: the state may be gone by the time the wait resumes.
  core::Completer<bool> settled;
  // The wait has to be taken while this completer still exists, since the local one is emptied
  // below.
  auto arrival = settled.wait();
  const auto subscription = state->listen([state, settled]() mutable {
    // Notifications that come while the page is still loading are passed over; the first one after
    // it ends settles the wait with true if there is no error.
    if (!state->isLoading()) settled.complete(!state->error());
  });
  settled = {};
  // The request follows the subscription so that a page which ends quickly is not missed. If
  // loading is already over when the call returns, the answer is read directly and nothing
  // suspends.
  state->requestNextPage();
  if (!state->isLoading()) co_return !state->error();
  try {
    co_return co_await arrival;
  } catch (const core::StateError&) {
    co_return false;  // the state is gone
  }
}

QCoro::Task<> IMessageChatViewWm::focusMessage(core::UnifiedObjectId messageId) {
  // One search runs at a time: a request made during another is dropped, as is one made before a
  // state is attached.
  if (_isFocusingMessage || !_state) co_return;
  _isFocusingMessage = true;
  _view.rebuild();
  std::weak_ptr<const bool> alive = _alive;
  const QString guid = messageId.toNativeValueString();
  // Reads through this, so after a suspension it may be called only once the token has been
  // checked. The guid it refers to lives in the coroutine's frame.
  const auto loaded = [this, &guid] {
    for (const auto& item : _state->items())
      if (const auto* message = std::get_if<MessageChatItem>(&item))
        if (message->message->guid == guid) return true;
    return false;
  };
  bool found = loaded();
  // Loads page by page until the message turns up, no older page is left or a load fails. If one
  // page is loaded and the message sits on the third, the body runs twice.
  while (!found && _state->nextPageKey()) {
    const bool appended = co_await loadOlderPage();
    if (alive.expired()) co_return;
    // A false result can also mean that the state is gone, so the loop is left before _state is
    // read again.
    if (!appended) break;
    found = loaded();
  }
  _isFocusingMessage = false;
  _view.rebuild();
  if (!found) {
    _view.showToast(kNotFound);
    co_return;
  }
  co_await _view.scrollToMessage(guid);
  if (alive.expired()) co_return;
  // Sent after the scroll has finished, so the highlight is asked for once the list has been moved
  // to the message.
  _services.conversation.appEvents.sendEvent(core::HighlightMessage(messageId));
}

}  // namespace lumra::imessage
