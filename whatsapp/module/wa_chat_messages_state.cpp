/*
 * Keeps the message rows of one chat, fed from pages and newer messages asked of the client and
 * from live changes passed to the event methods. Each message becomes a MessageModelState through
 * stateFor, and the rows go to the paging base class with appendPage, setItems or reset. Code that
 * uses this object after a wait first tests a weak copy of _alive, because the object may be gone
 * by then. The rows also supply the input for reply suggestions, which are cleared when a live
 * message arrives or one is revoked.
 */
#include "whatsapp/module/wa_chat_messages_state.h"

#include <algorithm>

#include "core/await_all.h"
#include "core/fire_and_forget.h"
#include "core/require_alive.h"
#include "features/chat_suggestions/chat_suggestions_repository.h"
#include "features/participants/participants_repository.h"
#include "whatsapp/client/whatsapp_client.h"
#include "whatsapp/module/whatsapp_message_id.h"
#include "whatsapp/module/whatsapp_wid.h"

namespace lumra::whatsapp {

namespace {

constexpr auto kOwner = "WaChatMessagesState";

// A message without a type counts as shown, which is why suggestionTextOf has words for that case.
bool isShown(const MessageModel& message) {
  return !message.type || !isHidden(*message.type);
}

// What the backend reads for a message without text.
QString suggestionTextOf(const MessageModel& message) {
  // The body wins whenever it has text. Without it, a type that enumName calls "image" gives
  // "image message".
  auto text = message.body();
  if (!text.isEmpty()) return text;
  if (!message.type) return QStringLiteral("Unknown message");
  return core::enumName(*message.type) + QStringLiteral(" message");
}

QString orNull(const std::optional<QString>& text) {
  return text.value_or(QStringLiteral("null"));
}

// An author the people directory does not know, as the record mapper writes the record.
QString widRecordText(const WidModel& wid) {
  return QStringLiteral("WidModel(server: %1, user: %2, serialized: %3)")
      .arg(orNull(wid.server), orNull(wid.user), wid.serialized);
}

}  // namespace

WaChatMessagesState::WaChatMessagesState(WidModel chatId,
                                         features::ChatSuggestionsRepository& chatSuggestions,
                                         WhatsappClient& client, core::DialogType dialogType,
                                         WaMediaCacheRepository& mediaCache,
                                         features::ParticipantsRepository& people)
    : PagingController(std::nullopt),
      _chatId(std::move(chatId)),
      _chatSuggestions(chatSuggestions),
      _client(client),
      _dialogType(dialogType),
      _mediaCache(mediaCache),
      _people(people) {
  // The task can be left to itself because loadNextPage turns a failure into the list's error.
  setPageLoader([this](const std::optional<MessageId>& pageKey) {
    core::fireAndForget(loadNextPage(pageKey), "loading a WhatsApp message page");
  });
}

// A virtual call in a destructor runs this class's own version, while the rows and _suggestions
// still exist.
WaChatMessagesState::~WaChatMessagesState() {
  dispose();
}

std::optional<MessageModel> WaChatMessagesState::newestMessage() const {
  if (items().empty()) return std::nullopt;
  return items().front()->message();
}

QCoro::Task<> WaChatMessagesState::loadNextPage(std::optional<MessageId> pageKey) {
  // Disposed, the list may outlive the client it was given.
  if (isDisposed()) co_return;
  // Taken before the wait: _alive dies with the object, so the weak copy tells afterwards whether
  // this may still be used. The conditions below test it first because isDisposed() and
  // wantsPage() read the object itself.
  const std::weak_ptr<const bool> alive = _alive;
  try {
    WhatsappClient::GetMessagesOptions options{.limit = kPageSize};
    if (pageKey) options.olderThanMessageId = pageKey->serialized;
    auto asked = _client.getMessages(_chatId.serialized, options);
    const auto page = co_await std::move(asked);
    if (alive.expired() || isDisposed() || !wantsPage(pageKey)) co_return;
    auto states = shownStates(page);
    // The newest page starts the suggestions afresh from its first shown message. This must read
    // states before it is moved into the list below, and the page does not wait for the cache.
    if (!pageKey && !states.empty()) {
      clearSuggestions();
      core::fireAndForget(loadCachedSuggestions(states.front()->message().id),
                          "loading cached WhatsApp suggestions");
    }
    _listed = true;
    // A page of hidden messages only is not the end: the next one starts below its oldest.
    if (page.empty()) {
      // An empty answer ends the list, a short one does not: 5 messages where 20 were asked for
      // still leave a key for one more request.
      appendLastPage(std::move(states));
    } else {
      // The key comes from the raw page, not from the filtered rows: of 20 messages with the
      // oldest 3 hidden, 17 are listed and the next page starts below the twentieth.
      appendPage(std::move(states), page.back().id);
    }
  } catch (...) {
    // A late failure is dropped like a late answer, so it puts no error on a list that has moved
    // on to another key.
    if (!alive.expired() && !isDisposed() && wantsPage(pageKey)) setError(std::current_exception());
  }
}

// The outer optional tells whether a page is awaited at all; the inner one is the key, where empty
// means the newest page. With the outer one empty, even an empty pageKey is not wanted.
bool WaChatMessagesState::wantsPage(const std::optional<MessageId>& pageKey) const {
  const auto& next = nextPageKey();
  return next.has_value() && *next == pageKey;
}

// _listed is set once a page is in, so after a failed first load a later call asks again.
QCoro::Task<> WaChatMessagesState::loadFirstPage() {
  // A second showing of the row must not list the newest page twice.
  if (_listed) co_return;
  auto loading = loadNextPage(std::nullopt);
  co_await std::move(loading);
}

QCoro::Task<> WaChatMessagesState::loadNewerMessages() {
  if (items().empty() || isDisposed()) co_return;
  const std::weak_ptr<const bool> alive = _alive;
  const WhatsappClient::GetMessagesOptions options{
      .limit = kNewerMessagesLimit, .newerThanMessageId = items().front()->message().id.serialized};
  auto asked = _client.getMessages(_chatId.serialized, options);
  const auto newer = co_await std::move(asked);
  if (alive.expired() || isDisposed()) co_return;
  auto rows = shownStates(newer);
  // Read here and not before the wait, since an older page may have been appended or a row revoked
  // meanwhile; a copy from before would undo that.
  const auto& loaded = items();
  rows.insert(rows.end(), loaded.begin(), loaded.end());
  setItems(std::move(rows));
}

void WaChatMessagesState::onNewMessage(const MessageModel& message) {
  // The report of the message settles the unconfirmed send, so takeSendId will not give its id to
  // a further message of the same text. This stands before the _listed test because a send can be
  // settled while no page is loaded.
  if (_unconfirmed && message.fromMe() && message.id.id == _unconfirmed->sendId)
    _unconfirmed.reset();
  if (!_listed) return;
  auto rows = items();
  rows.insert(rows.begin(), stateFor(message, false));
  clearSuggestions();
  setItems(std::move(rows));
}

void WaChatMessagesState::onMessageRevoked(const MessageModel& message) {
  if (!_listed) return;
  auto rows = items();
  std::erase_if(rows, [&](const MessageModelStatePtr& state) {
    if (state->message().id != message.id) return false;
    // Disposed here because dispose() goes through items() and no longer reaches a row taken out
    // of it.
    state->dispose();
    return true;
  });
  clearSuggestions();
  setItems(std::move(rows));
}

// The row is changed in place, so the list is not set again; with no such row loaded the edit is
// dropped. onMessageReaction works the same way.
void WaChatMessagesState::onMessageEdit(const MessageEditData& edit) {
  if (const auto state = itemOf(edit.message.id)) state->updateMessage(edit.newBody);
}

void WaChatMessagesState::onMessageReaction(const ReactionModel& reaction) {
  if (const auto state = itemOf(reaction.messageId)) state->updateReaction(reaction);
}

QCoro::Task<> WaChatMessagesState::sendReaction(MessageId messageId, QString emoji) {
  auto sending = _client.sendReactionToMessage(messageId.serialized, std::move(emoji));
  co_await std::move(sending);
}

QCoro::Task<> WaChatMessagesState::sendReplyMessage(MessageId quotedMessageId, QString text,
                                                    QString sendId) {
  auto sending = _client.sendReplyMessage(_chatId.serialized, quotedMessageId.serialized,
                                          std::move(text), std::move(sendId));
  co_await std::move(sending);
}

QString WaChatMessagesState::takeSendId(const QString& text,
                                        const std::optional<MessageId>& replyTo) {
  // The slot is emptied whether or not it matches, so an unconfirmed send hands on its id at most
  // once. With "hi" kept under id A and no reply, asking for "hi" gives A and asking again gives a
  // new id; asking for "ho" first gives up A as well.
  const auto unconfirmed = std::exchange(_unconfirmed, std::nullopt);
  if (unconfirmed && unconfirmed->text == text && unconfirmed->replyTo == replyTo)
    return unconfirmed->sendId;
  return WhatsappClient::newSendId();
}

void WaChatMessagesState::keepNewestPage() {
  const auto& rows = items();
  if (std::ssize(rows) <= kPageSize) return;
  // Copied, because rows refers to the list that reset replaces. With 45 rows, rows 0 to 19 stay
  // and the id of row 19 becomes the next key, so paging goes on with what was row 20.
  const auto oldest = rows[kPageSize - 1]->message().id;
  reset({rows.begin(), rows.begin() + kPageSize}, oldest);
}

MessageModelStatePtr WaChatMessagesState::stateFor(const MessageModel& message, bool findExisting) {
  // Rows entering the list pass false and get a fresh state; quoted messages come through the
  // factory below with true.
  if (findExisting) {
    if (auto existing = itemOf(message.id)) return existing;
  }
  // A quoted message is shown by the state already listed for it, when there is one.
  MessageModelState::StateFactory factory =
      [this, alive = std::weak_ptr<const bool>(_alive)](const MessageModel& other) {
        // Checked before the member call, as the factory holds a bare this.
        core::requireAlive(alive, kOwner);
        return stateFor(other, true);
      };
  return std::make_shared<MessageModelState>(message, _client, std::move(factory), _mediaCache);
}

std::vector<MessageModelStatePtr> WaChatMessagesState::shownStates(
    const std::vector<MessageModel>& messages) {
  std::vector<MessageModelStatePtr> states;
  for (const auto& message : messages)
    if (isShown(message)) states.push_back(stateFor(message, false));
  return states;
}

// Searches the loaded rows one by one. Null means the message is not loaded, and callers must test
// for it.
MessageModelStatePtr WaChatMessagesState::itemOf(const MessageId& id) const {
  const auto& rows = items();
  const auto found = std::ranges::find_if(
      rows, [&](const MessageModelStatePtr& state) { return state->message().id == id; });
  return found == rows.end() ? nullptr : *found;
}

QCoro::Task<> WaChatMessagesState::loadCachedSuggestions(MessageId newestId) {
  // Both ids are made up front and captured by value, so the loader reads no row when it runs.
  const WhatsappWid dialog = toObjectId(_chatId);
  const WhatsappMessageId last = toObjectId(newestId);
  // Named: g++ 12 may destroy a temporary of the awaited expression twice.
  core::FutureNotifier<Suggestions>::Loader load = [this, dialog, last] {
    return _chatSuggestions.getChatSuggestionsFromCache(dialog, last);
  };
  co_await _suggestions.runFuture(std::move(load));
}

QCoro::Task<> WaChatMessagesState::updateMessagesSuggestions() {
  std::vector<MessageModel> messages;
  for (const auto& state : items()) {
    // The rows are newest first, so the cut keeps the newest 20.
    if (std::ssize(messages) == kSuggestionMessages) break;
    messages.push_back(state->message());
  }
  if (messages.empty()) co_return;
  // A message without a time stamp keeps its place; against one, a missing stamp is now.
  const auto now = QDateTime::currentDateTime();
  std::ranges::stable_sort(messages, [&](const MessageModel& a, const MessageModel& b) {
    return a.timestamp && *a.timestamp < b.timestamp.value_or(now);
  });
  // Named: g++ 12 may destroy a temporary of the awaited expression twice.
  core::FutureNotifier<Suggestions>::Loader load = [this, messages = std::move(messages)] {
    return getSuggestions(messages);
  };
  co_await _suggestions.runFuture(std::move(load), /*cleanData=*/true);
}

QCoro::Task<WaChatMessagesState::Suggestions> WaChatMessagesState::getSuggestions(
    std::vector<MessageModel> messages) {
  std::vector<QCoro::Task<features::ChatMessageForSuggestionDto>> dtos;
  dtos.reserve(messages.size());
  // QCoro tasks start at once, so the people look-ups are under way before the first is awaited.
  // Each task has its message moved into its own parameter and does not refer to this vector.
  for (auto& message : messages) dtos.push_back(suggestionMessageOf(std::move(message)));
  const std::weak_ptr<const bool> alive = _alive;
  auto all = core::awaitAll(std::move(dtos));
  auto ready = co_await std::move(all);
  // Needed before the members are read again for the request below.
  core::requireAlive(alive, kOwner);
  auto asked =
      _chatSuggestions.getChatSuggestions(toObjectId(_chatId), _dialogType, std::move(ready));
  co_return co_await std::move(asked);
}

QCoro::Task<features::ChatMessageForSuggestionDto> WaChatMessagesState::suggestionMessageOf(
    MessageModel message) {
  // The user's own messages go out as "0" and "Author", and a message without an author as
  // "Unknown" twice. Otherwise the saved person's id and name are used, or the record text for
  // both when the directory has no entry. No member is used after the wait, so _alive is not
  // tested.
  QString userId = QStringLiteral("0"), userName = QStringLiteral("Author");
  if (!message.fromMe()) {
    userId = userName = QStringLiteral("Unknown");
    if (const auto author = message.author()) {
      auto lookUp = _people.getSavedParticipant(toObjectId(*author));
      const auto person = co_await std::move(lookUp);
      userId = person ? QString::number(person->id) : widRecordText(*author);
      userName = person ? person->displayName : widRecordText(*author);
    }
  }
  co_return features::ChatMessageForSuggestionDto{
      .userId = userId,
      .userName = userName,
      .messageId = toObjectId(message.id),
      .messageText = suggestionTextOf(message),
      .messageDate = message.timestamp.value_or(QDateTime::currentDateTime()),
      .isFromAuthor = message.fromMe(),
  };
}

void WaChatMessagesState::dispose() {
  if (isDisposed()) return;
  // Rows and suggestions are released before the base class, whose list this loop still reads. The
  // test above makes a repeated call do nothing, which the destructor relies on.
  for (const auto& item : items()) item->dispose();
  _suggestions.dispose();
  PagingController::dispose();
}

}  // namespace lumra::whatsapp
