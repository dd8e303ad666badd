/*
 * Holds the state behind one Telegram chat pane and turns input, app events and repository changes
 * into calls on the view. initState() subscribes, fills in the draft and looks up the chat's
 * message state; attach() hooks that state up either there or once loadChat() has fetched the
 * chat. Sending takes the text, attachments and reply target out of the input, and gives them back
 * if the send fails and the input is still untouched. Coroutines keep a weak pointer to _alive and
 * check it after a wait before they touch members, since dispose() may have run meanwhile.
 * _cleared marks the other ending: the pane lives on but its repositories are no longer used.
 */
#include "telegram/module/chat/telegram_chat_view_wm.h"

#include <QPlainTextEdit>

#include "conversation/input/suggestion_sending.h"
#include "core/clipboard/clipboard_media_data.h"
#include "core/fire_and_forget.h"
#include "core/ui/chats_text_styles.h"
#include "core/ui/theme.h"
#include "core/utils/utils.h"
#include "telegram/engine/accounts/tdlib_providers_combine.h"
#include "telegram/engine/text/message_content_preview.h"
#include "telegram/module/chat/telegram_chat_view.h"
#include "telegram/module/dialogs/tg_dialogs_repository.h"
#include "telegram/module/send_later/tg_send_later_repository.h"
#include "telegram/module/tg_message_dto.h"

namespace lumra::telegram {

namespace {

constexpr auto kMessenger = core::MessengerId::telegram;
using nlohmann::json;

}  // namespace

// Members are initialised in declaration order, and the last initialiser reads _dialogId, so
// _dialogId has to stay declared ahead of _sendLaterMessages.
TelegramChatViewWm::TelegramChatViewWm(TelegramChatView& view, TelegramChatServices services,
                                       std::int64_t chatId,
                                       conversation::SendLaterMessagesVisibilityState* visibility)
    : _view(view),
      _services(services),
      _chatId(chatId),
      _dialogId(chatId),
      _visibility(visibility ? visibility : &_ownVisibility),
      _sendLaterMessages(services.conversation.aggregator.getSendLaterMessagesForDialog(_dialogId)) {}

// Covers an owner that has not called dispose(); after an earlier call the _disposed flag makes
// this one do nothing. The last draft is read from the view's editor, so the view must still be
// usable here.
TelegramChatViewWm::~TelegramChatViewWm() { dispose(); }

void TelegramChatViewWm::initState() {
  _clearing = _services.dialogs.onClearing([this] { onDialogsCleared(); });
  _events = _services.conversation.appEvents.eventsStream().listen(
      [this](const core::AppEventPtr& event) { onAppEvent(event); });
  _sendLaterModeSubscription = _services.sendLaterMode.listen(
      _dialogId, [this](const core::EnableSendLaterMessageMode& mode) {
        _sendLaterMode = mode;
        _view.rebuild();
      });
  // The dialog may be absent from the loaded list. _dialog then stays null, no draft is filled in,
  // and followDialog() subscribes to nothing.
  if (const auto& dialogs = _services.dialogs.dialogs().value())
    for (const auto& dialog : *dialogs)
      if (dialog->id() == _dialogId) _dialog = dialog;
  if (_dialog)
    if (const auto draft = _dialog->draft()) _draftText = draft->text;
  if (!_draftText.isEmpty()) {
    // The flag makes onTextInputChanged() return early, so putting the stored draft into the
    // editor is not taken for typing and does not start a draft save.
    _fillingDraft = true;
    setInputText(_draftText);
    _fillingDraft = false;
  }
  try {
    attach(_services.dialogs.getMessagesState(_chatId));
  } catch (const core::NotFoundError&) {
    // A chat opened from outside the list: its list comes with the fetched chat, if at all.
  }
  // The lambda captures nothing on purpose: captures live in the lambda object, which is gone at
  // the end of this statement, while parameters are kept in the coroutine's own frame. The id is
  // therefore passed by value.
  if (auto* participants = _services.participants)
    core::fireAndForget(
        [](core::MessengerParticipantsRepository& repository,
           core::UnifiedObjectId dialogId) -> QCoro::Task<> {
          co_await repository.getParticipantIds(std::move(dialogId));
        }(*participants, _dialogId),
        "telegram chat participants");
  core::fireAndForget(_services.sendLater.loadScheduledMessages(_dialogId),
                      "telegram scheduled messages");
  core::fireAndForget(loadChat(), "telegram chat");
  followDialog();
}

// The draft is flushed first, while everything it needs is still in place. Then the subscriptions
// go, so no callback reaches this object, and _alive goes last: coroutines that resume later see
// it expired and stop, and reactions released later leave the _reactions map alone.
void TelegramChatViewWm::dispose() {
  if (_disposed) return;
  _disposed = true;
  updateDraft(true);
  _dialogSubscription = {};
  _events = {};
  _sendLaterModeSubscription = {};
  _stateSubscription = {};
  _suggestionsSubscription = {};
  _permissionsSubscription = {};
  _shownList.reset();
  _clearing = {};
  _draftSave.cancel();
  _alive.reset();
}

// The module forgets the account's chats (a log-out or a reconnect) and may replace its
// repositories: the page reads and writes none of it again.
void TelegramChatViewWm::onDialogsCleared() {
  // _alive stays set because the pane itself survives, so this flag is what stops updateDraft(),
  // sendLaterMessage() and a loadChat() still waiting for its answer.
  _cleared = true;
  _clearing = {};
  // A pending save holds a reference to the dialogs repository from the time it was queued, so it
  // must not run after this point.
  _draftSave.cancel();
  _dialogSubscription = {};
  _stateSubscription = {};
  _suggestionsSubscription = {};
  _permissionsSubscription = {};
  _shownList.reset();
  // The rows go first: they and their reactions read the account.
  _view.onMessagesStateGone();
  _messagesState = nullptr;
  _unreadCount = 0;
  _view.rebuild();
}

// Gives all holders of one message the same reactions object. The map keeps weak pointers, so it
// does not prolong their life: two calls for id 42 return one object while someone holds it, and
// after the last release the next call makes a new one. `message` is read for its id alone when an
// object already exists.
std::shared_ptr<TelegramMessageReactionsDependency> TelegramChatViewWm::reactionsOf(
    const json& message) {
  const auto id = message.value("id", std::int64_t(0));
  auto& entry = _reactions[id];
  if (auto shared = entry.lock()) return shared;
  std::shared_ptr<TelegramMessageReactionsDependency> made(
      new TelegramMessageReactionsDependency(
          _services.dialogs.sources(), _chatId, [this] { onMarkRead(); }, message,
          [this] { _services.conversation.analytics.reactionSentEvent(kMessenger); }),
      [this, alive = std::weak_ptr(_alive), id](TelegramMessageReactionsDependency* reactions) {
        // The last holder may outlive this view model. The captured `this` is used only while
        // _alive exists; disposing and deleting the object need nothing from here.
        if (!alive.expired()) _reactions.erase(id);
        reactions->dispose();
        delete reactions;
      });
  entry = made;
  return made;
}

// The first state wins: both initState() and loadChat() can get here, and a second call would
// otherwise subscribe twice.
void TelegramChatViewWm::attach(TelegramMessagesState& state) {
  if (_messagesState) return;
  _messagesState = &state;
  _shownList = state.show();
  const auto& suggestions = state.suggestions().data();
  // Records whether suggestions were already there at the moment of attaching; ones that arrive
  // later come through the listener below and do not change it.
  _showSuggestionsImmediately = suggestions && !suggestions->empty();
  _stateSubscription = state.listen([this] { _view.onMessagesChanged(); });
  _suggestionsSubscription = state.suggestions().addListener([this] { _view.onSuggestionsChanged(); });
  _permissionsSubscription = state.permissions().listen([this](const auto&) { _view.rebuild(); });
  core::fireAndForget(state.openChat(), "telegram open chat");
  // Comes last so that the view, when it builds its list, finds _messagesState set and the
  // subscriptions in place.
  _view.onMessagesStateReady();
}

// Fetches the chat, which isPersonal() needs, and gives attach() a second chance. The repository
// and the id are copied to locals ahead of the wait.
QCoro::Task<> TelegramChatViewWm::loadChat() {
  std::weak_ptr<const bool> alive = _alive;
  auto& dialogs = _services.dialogs;
  const auto chatId = _chatId;
  json chat;
  try {
    chat = co_await dialogs.getChat(chatId);
  } catch (const std::exception&) {
    co_return;  // Unknown chat: rows go without it and it counts as personal.
  }
  // Two separate endings: the view model was disposed of, or the account's chats were cleared
  // while the pane stayed open. In the second case attaching would bring back a state that was
  // just dropped.
  if (alive.expired() || _cleared) co_return;
  _chat = std::move(chat);
  // initState() may have found no state because the chat was not known yet. If there is still
  // none, the view is told about the chat all the same.
  if (!_messagesState) {
    try {
      attach(dialogs.getMessagesState(chatId));
    } catch (const core::NotFoundError&) {
    }
  }
  _view.onChatLoaded();
}

// A missing unread count is taken as 0. The listener refreshes the stored count before it notifies
// the view, so the view works with the new number.
void TelegramChatViewWm::followDialog() {
  if (!_dialog) return;
  _unreadCount = _dialog->unreadCount().value_or(0);
  _dialogSubscription = _dialog->addListener([this] {
    _unreadCount = _dialog->unreadCount().value_or(0);
    _view.onMessagesChanged();
  });
}

// Writing is allowed unless the permissions say otherwise: no state yet, no permissions yet and a
// missing field all give true, and only an explicit false forbids it.
bool TelegramChatViewWm::canSendBasicMessages() const {
  if (!_messagesState) return true;
  const auto& permissions = _messagesState->permissions().value();
  return !permissions || permissions->value("can_send_basic_messages", true);
}

// A chat that has not been fetched counts as personal, but a fetched one without a type does not.
// So "chatTypeSecret" gives true, while "chatTypeSupergroup" or an empty type gives false.
bool TelegramChatViewWm::isPersonal() const {
  if (!_chat) return true;
  const std::string type = _chat->value("type", json::object()).value("@type", "");
  return type == "chatTypePrivate" || type == "chatTypeSecret";
}

std::vector<conversation::InputMediaItem> TelegramChatViewWm::attachments() const {
  std::vector<conversation::InputMediaItem> items;
  items.reserve(_attachments.size());
  for (const auto& attachment : _attachments) items.push_back(attachment.item);
  return items;
}

// Events of other types fall through and are ignored. Pasted files are added one at a time, so the
// attachment limit is checked for each: those that fit are kept and the rest are refused.
void TelegramChatViewWm::onAppEvent(const core::AppEventPtr& event) {
  if (dynamic_cast<const core::FocusChatInput*>(event.get())) {
    _view.focusInput();
  } else if (const auto* focus = dynamic_cast<const core::FocusMessage*>(event.get())) {
    core::fireAndForget(focusMessage(focus->messageId), "telegram focus message");
  } else if (const auto* media = dynamic_cast<const core::ClipboardMediaDataEvent*>(event.get())) {
    if (const auto* files = dynamic_cast<const core::ClipboardFilesData*>(media->data.get())) {
      for (const auto& path : files->files) addAttachment(conversation::InputMediaFile{path});
    } else if (const auto* image = dynamic_cast<const core::ClipboardImageData*>(media->data.get())) {
      addAttachment(conversation::InputMediaImage{image->bytes});
    }
  }
}

QString TelegramChatViewWm::inputText() const {
  auto* editor = _view.editor();
  return editor ? editor->toPlainText() : QString();
}

void TelegramChatViewWm::setInputText(const QString& text) {
  if (auto* editor = _view.editor()) {
    editor->setPlainText(text);
    // setPlainText() leaves the cursor at the start of the text; typing should go on after it.
    editor->moveCursor(QTextCursor::End);
  }
}

// Stricter than the test in recomputeCanSend(): a chosen reply with no text cannot be sent, yet it
// makes the input count as used, so a failed send will not overwrite it.
bool TelegramChatViewWm::inputIsEmpty() const {
  return inputText().trimmed().isEmpty() && _attachments.empty() && !_replyTarget;
}

// The view is rebuilt only when the answer flips: typing "a" into an empty input rebuilds it,
// going on to "ab" does not.
void TelegramChatViewWm::recomputeCanSend() {
  const bool canSend = !inputText().trimmed().isEmpty() || !_attachments.empty();
  if (canSend == _canSend) return;
  _canSend = canSend;
  _view.rebuild();
}

void TelegramChatViewWm::onTextInputChanged() {
  auto* editor = _view.editor();
  // Changes made while the editor lacks focus are ignored, which is why code that calls
  // setInputText() calls recomputeCanSend() itself.
  if (!editor || !editor->hasFocus() || _fillingDraft) return;
  recomputeCanSend();
  updateDraft(false);
}

// Compares the trimmed input with _draftText, the text last handed to the repository. With `force`
// the save runs at once, otherwise it goes through _draftSave and can still be cancelled.
void TelegramChatViewWm::updateDraft(bool force) {
  if (_cleared) return;
  const QString text = inputText().trimmed();
  // Going back to the stored text also drops a queued save: with "hi" stored, typing "hi!" and
  // deleting the mark must not save "hi!" afterwards.
  if (text == _draftText) {
    _draftSave.cancel();
    return;
  }
  auto& dialogs = _services.dialogs;
  const auto dialogId = _dialogId;
  if (text.isEmpty()) {
    _draftSave.cancel();
    _draftText.clear();
    core::fireAndForget(dialogs.deleteDraft(dialogId), "telegram draft");
    return;
  }
  const auto save = [this, &dialogs, dialogId, text] {
    // Set when the save runs, not when it is queued, so until then the comparison above still sees
    // the older stored text.
    _draftText = text;
    core::fireAndForget(dialogs.createDraft(dialogId, text), "telegram draft");
  };
  if (force) {
    _draftSave.cancel();
    save();
  } else {
    _draftSave.call(save);
  }
}

void TelegramChatViewWm::onEnterTap() {
  if (!_canSend) {
    _view.focusInput();
  } else if (_sendLaterMode) {
    core::fireAndForget(sendLaterMessage(), "telegram send later");
  } else {
    core::fireAndForget(sendMessage(), "telegram send");
  }
}

// Replaces the selected text with a line break and does nothing without a selection. textCursor()
// returns a copy, so the cursor has to be set back on the editor.
void TelegramChatViewWm::addInputNewLine() {
  auto* editor = _view.editor();
  if (!editor) return;
  QTextCursor cursor = editor->textCursor();
  if (!cursor.hasSelection()) return;
  cursor.insertText(QStringLiteral("\n"));
  editor->setTextCursor(cursor);
}

void TelegramChatViewWm::emptySuggestions() {
  if (_messagesState) _messagesState->suggestions().setData({});
}

// Picks the message kind by the number of contents: none gives a plain text message, one a single
// media message, two or more an album. The text becomes the caption of the first content, so "Hi"
// with three photos captions the first one.
QCoro::Task<std::shared_ptr<const core::SendMessageDTO>> TelegramChatViewWm::messageOf(
    QString text, std::vector<json> contents, std::optional<core::UnifiedObjectId> replyTo) const {
  if (contents.empty())
    co_return std::make_shared<const core::SendTextMessageDTO>(_dialogId, text, replyTo);
  const std::optional<QString> caption = text;
  contents.front() = MessageTypeUtils::changeCaption(std::move(contents.front()), caption);
  if (contents.size() == 1)
    co_return std::make_shared<const TgMessageDTO>(std::move(contents.front()), _dialogId, replyTo);
  co_return std::make_shared<const TgMessageAlbumDTO>(std::move(contents), _dialogId, replyTo);
}

QCoro::Task<> TelegramChatViewWm::sendMessage() {
  // The input stays until the contents are ready: another Enter meanwhile would send it again.
  if (_awaitingContents) co_return;
  _draftSave.cancel();
  std::weak_ptr<const bool> alive = _alive;
  // The text and the reply target are read before the wait, so the message goes out as it stood
  // when the send began.
  const QString text = inputText().trimmed();
  std::optional<core::UnifiedObjectId> replyTo;
  if (_replyTarget) replyTo = _replyTarget->messageId;
  // A copy, because the user can add or remove attachments while the loop is suspended, which
  // would invalidate iterators into _attachments.
  const auto attachments = _attachments;
  std::vector<json> contents;
  contents.reserve(attachments.size());
  _awaitingContents = true;
  bool prepared = true;
  try {
    for (const auto& attachment : attachments) {
      // Contents are awaited in list order, whichever is ready first, so an album keeps the order
      // of its attachments. A failed preparation throws here.
      auto arrival = attachment.content.wait();
      contents.push_back(co_await arrival);
    }
  } catch (const std::exception&) {
    prepared = false;
  }
  if (alive.expired()) co_return;
  _awaitingContents = false;
  // An attachment that could not be prepared stops the send; nothing is lost.
  if (!prepared || (text.isEmpty() && contents.empty())) co_return;
  // Empties the attachments and the reply target while keeping them, with the text, for restore().
  Taken taken{text, std::exchange(_attachments, {}), std::exchange(_replyTarget, std::nullopt)};
  // A text send clears the Telegram draft itself.
  _draftText.clear();
  // If this change reaches updateDraft(), the empty input already equals the cleared _draftText,
  // so no separate draft deletion is sent.
  setInputText(QString());
  recomputeCanSend();
  emptySuggestions();
  _view.scrollToNewest();
  _services.conversation.analytics.messageSentEvent(kMessenger);
  _view.rebuild();
  // Taken before the waits below, so that a successful send needs no member afterwards and may
  // finish after the view model is gone.
  auto& aggregator = _services.conversation.aggregator;
  try {
    auto dto = co_await messageOf(text, std::move(contents), replyTo);
    co_await aggregator.sendMessage(std::move(dto));
  } catch (const std::exception&) {
    if (alive.expired()) co_return;
    _view.showToast(kSendFailed);
    restore(std::move(taken));
  }
}

// Gives a failed message back only to an untouched input. If the user has meanwhile typed "ok",
// attached something or chosen a reply, that stays and the failed message is not put back.
void TelegramChatViewWm::restore(Taken taken) {
  if (!inputIsEmpty()) return;
  _replyTarget = std::move(taken.replyTarget);
  _attachments = std::move(taken.attachments);
  setInputText(taken.text);
  recomputeCanSend();
  _view.rebuild();
}

// Schedules the text under the chosen mode. Attachments are refused before anything is taken from
// the input, so they and the mode remain.
QCoro::Task<> TelegramChatViewWm::sendLaterMessage() {
  if (!_sendLaterMode || _cleared) co_return;
  if (!_attachments.empty()) {
    _view.showToast(kNoMediaLater);
    co_return;
  }
  const QString text = inputText().trimmed();
  if (text.isEmpty()) co_return;
  // The mode serves one message: it is taken out before the wait, so the next Enter goes through
  // sendMessage() unless a mode is chosen again.
  const auto mode = *std::exchange(_sendLaterMode, std::nullopt);
  setInputText(QString());
  recomputeCanSend();
  emptySuggestions();
  _services.conversation.analytics.sendLaterMessageAddedEvent(kMessenger, mode.type);
  _view.scrollToNewest();
  _view.rebuild();
  std::weak_ptr<const bool> alive = _alive;
  // Named, not built in the co_await: g++ 12 destroys such temporaries twice.
  core::CreateSendLaterMessageDto dto{
      .dialogId = _dialogId, .messageText = text, .sendDate = mode.sendDate, .type = mode.type};
  try {
    co_await _services.sendLater.addSendLaterMessage(std::move(dto));
  } catch (const std::exception&) {
    if (alive.expired()) co_return;
    // The text goes back into an untouched input and the mode stays, so a retry is one Enter.
    if (!_sendLaterMode) _sendLaterMode = mode;
    // Text typed while the request was running wins over the failed text.
    if (inputIsEmpty()) {
      setInputText(text);
      recomputeCanSend();
    }
    _view.rebuild();
    _view.showToast(kSendFailed);
    co_return;
  }
  if (!alive.expired())
    _view.showToast(kScheduled + core::Utils::getScheduledMessageTime(mode.sendDate));
}

// Also handed to the reactions in reactionsOf() as their callback, so their calls are counted as
// done events too.
void TelegramChatViewWm::onMarkRead() {
  _services.conversation.analytics.chatDoneEvent(kMessenger);
  core::fireAndForget(_services.conversation.aggregator.markDialogRead(_dialogId),
                      "telegram mark done");
}

void TelegramChatViewWm::onAddAttachmentPressed() {
  if (!_services.pickFiles) return;
  for (const auto& path : _services.pickFiles(&_view)) addAttachment(conversation::InputMediaFile{path});
}

// Lists the item at once, so it is shown while its content is still being prepared in the
// background; sendMessage() waits for that content.
void TelegramChatViewWm::addAttachment(conversation::InputMediaItem item) {
  if (int(_attachments.size()) >= kMaxAttachments) {
    _view.showToast(kTooManyFiles);
    return;
  }
  _view.focusInput();
  core::Completer<json> content;
  // One completer goes into the list and its copy into the coroutine below; this relies on copies
  // sharing one result.
  _attachments.push_back({item, content});
  recomputeCanSend();
  _view.rebuild();
  core::fireAndForget(
      [](const MessageTypeUtils& utils, conversation::InputMediaItem item,
         core::Completer<json> content) -> QCoro::Task<> {
        try {
          if (const auto* file = std::get_if<conversation::InputMediaFile>(&item))
            content.complete(co_await utils.fileToInputMessageContent(file->path));
          else
            content.complete(co_await utils.imageToInputMessageContent(
                std::get<conversation::InputMediaImage>(item).bytes));
        } catch (...) {
          // The error is kept rather than lost: it surfaces when sendMessage() waits for this
          // attachment and stops that send.
          content.fail(std::current_exception());
        }
      }(_services.messageTypeUtils, std::move(item), content),
      "telegram attachment");
}

void TelegramChatViewWm::onClearInputMedia(const conversation::InputMediaItem& item) {
  // Matches by value and removes the first equal item, so with the same file attached twice one of
  // them remains.
  const auto it = std::find_if(_attachments.begin(), _attachments.end(),
                               [&item](const Attachment& attachment) { return attachment.item == item; });
  if (it == _attachments.end()) return;
  _attachments.erase(it);
  recomputeCanSend();
  _view.rebuild();
}

QCoro::Task<> TelegramChatViewWm::onSelectedMessageToReply(TelegramMessageStatePtr state) {
  std::weak_ptr<const bool> alive = _alive;
  // A copy, since the state can change while the preview is being made; the preview and the sender
  // then describe the same version of the message.
  const json message = state->value();
  auto& providers = _services.dialogs.sources().providers();
  const ContentPreviewSources sources{providers.users, providers.messages,
                                      _services.dialogs.sources().files()};
  const auto& theme = core::ui::appTheme();
  const core::ui::ChatsTextStyles styles(theme);
  PreviewSpan span = co_await MessageContentPreview::getPreview(
      sources, message.value("content", json::object()), QColor::fromRgba(kReplyAuthorColor),
      theme.colors.primary, styles.message().message);
  if (alive.expired()) co_return;
  _replyTarget = TelegramReplyMessagePreview{core::TelegramObjectId(state->id()), std::move(span),
                                             getSender(message)};
  _view.rebuild();
  _view.focusInput();
}

// recomputeCanSend() is not needed here, as a reply target has no part in whether the input can be
// sent.
void TelegramChatViewWm::onClearReplyMessage() {
  _replyTarget.reset();
  _view.rebuild();
  _view.focusInput();
}

// Outgoing messages are the user's own whatever their sender_id says. Otherwise the sender's type
// decides between a participant of this dialog and a chat; a missing or unknown sender gives no
// value.
std::optional<core::MessageSender> TelegramChatViewWm::getSender(const json& message) const {
  if (message.value("is_outgoing", false)) return core::MessageMyProfileSender{};
  const auto found = message.find("sender_id");
  if (found == message.end() || !found->is_object()) return std::nullopt;
  const auto& sender = *found;
  const std::string type = sender.value("@type", "");
  if (type == "messageSenderUser")
    return core::MessageParticipantSender{
        core::TelegramObjectId(sender.value("user_id", std::int64_t(0))), _dialogId};
  if (type == "messageSenderChat")
    return core::MessageChatSender{core::TelegramObjectId(sender.value("chat_id", std::int64_t(0)))};
  return std::nullopt;
}

void TelegramChatViewWm::onSuggestionPressed(const features::ChatMessageSuggestionDto& suggestion) {
  // Copied out before the suggestions are emptied below, because the call needs the whole set that
  // was on offer as well as the pressed one.
  const auto shown = _messagesState ? _messagesState->suggestions().data() : std::nullopt;
  conversation::sendPressedSuggestion(_services.conversation, kMessenger, _dialogId, isPersonal(),
                                      shown.value_or(TelegramMessagesState::Suggestions{}),
                                      suggestion);
  emptySuggestions();
}

void TelegramChatViewWm::onGenerateSuggestionsPressed() {
  _services.conversation.analytics.generateMessagesResponseEvent(kMessenger, isPersonal());
  if (_messagesState)
    core::fireAndForget(_messagesState->updateMessagesSuggestions(), "telegram suggestions");
}

// Scrolls only to a message that is already loaded; ids of another messenger and messages outside
// the list are ignored.
QCoro::Task<> TelegramChatViewWm::focusMessage(core::UnifiedObjectId messageId) {
  if (!_messagesState || !messageId.is<core::TelegramObjectId>()) co_return;
  const auto id = messageId.as<core::TelegramObjectId>().nativeValue();
  const auto& messages = _messagesState->items();
  const bool loaded = std::any_of(messages.begin(), messages.end(),
                                  [id](const TelegramMessageStatePtr& state) { return state->id() == id; });
  if (!loaded) co_return;
  std::weak_ptr<const bool> alive = _alive;
  auto& events = _services.conversation.appEvents;
  co_await _view.scrollToMessage(id);
  // The highlight follows the finished scroll, and it is sent whatever result the scroll returned.
  if (!alive.expired()) events.sendEvent(core::HighlightMessage(messageId));
}

}  // namespace lumra::telegram
