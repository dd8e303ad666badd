/*
 * Runs one chat's message list against TDLib. Opening the chat reloads the newest page and then
 * releases the page requests waiting on `_opened`; loads, reloads and updates that add or remove
 * rows take `_mutex` in turn, so none works on another's half-done change. `_states` finds a
 * message's state by id, which lets a message fetched twice keep one object and lets field updates
 * reach it without a search. Coroutines that use members after a wait first check a weak copy of
 * `_alive`, as the object may be gone by then.
 */
#include "telegram/module/messages/telegram_messages_state.h"

#include <algorithm>

#include "core/await_all.h"
#include "core/fire_and_forget.h"
#include "core/require_alive.h"
#include "core/ids/telegram_object_id.h"
#include "features/chat_suggestions/chat_suggestions_repository.h"
#include "features/participants/participants_repository.h"
#include "telegram/engine/accounts/tdlib_providers_combine.h"
#include "telegram/engine/tdlib/td_fields.h"
#include "telegram/engine/text/message_content_text.h"
#include "telegram/engine/text/message_sender_utils.h"

namespace lumra::telegram {

namespace {
using nlohmann::json;

// A negative offset in TDLib's history call reaches towards newer messages, so the newest page can
// also hold messages that came in after its starting id was read.
constexpr int kFirstPageOffset = -19;

bool isScheduled(const json& message) {
  const auto found = message.find("scheduling_state");
  return found != message.end() && !found->is_null();
}

// The id of a TDLib message; none for null (a chat without messages).
std::optional<std::int64_t> idOfMessage(const json& message) {
  if (message.is_null()) return std::nullopt;
  return td::idOf(message);
}

// Basic groups, supergroups that aren't channels and unknown chat types all come out as `group`. A
// chat without a `type` throws.
core::DialogType dialogTypeOfChat(const json& chat) {
  const json& type = chat.at("type");
  const auto kind = td::typeOf(type);
  if (kind == "chatTypePrivate" || kind == "chatTypeSecret") return core::DialogType::user;
  if (kind == "chatTypeSupergroup" && type.value("is_channel", false))
    return core::DialogType::channel;
  return core::DialogType::group;
}

// The sender's user or chat id.
std::int64_t senderIdOf(const json& sender) {
  // Whatever isn't a user is read as a chat, so a sender without `chat_id` throws here.
  return td::typeOf(sender) == "messageSenderUser" ? sender.at("user_id").get<std::int64_t>()
                                                   : sender.at("chat_id").get<std::int64_t>();
}
}  // namespace

TelegramMessagesState::TelegramMessagesState(AccountSources sources, json chat,
                                             features::ChatSuggestionsRepository& chatSuggestions,
                                             LastMessageSource lastMessage,
                                             features::ParticipantsRepository& participants)
    : PagingController(std::nullopt),
      _sources(std::move(sources)),
      _chat(std::move(chat)),
      _chatId(td::idOf(_chat)),
      _chatSuggestions(chatSuggestions),
      _lastMessage(std::move(lastMessage)),
      _participants(participants) {
  _updates = messagesProvider().filter(
      {"updateMessageSendSucceeded", "updateMessageSendFailed", "updateDeleteMessages",
       "updateNewMessage"},
      [this](const MessageUpdate& item) {
        core::fireAndForget(handleUpdate(item), "TelegramMessagesState update");
      },
      _chatId);
  // Field changes don't wait for the lock. They alter a state in place and leave the rows and
  // `_states` alone, so they can apply at once even while a page is loading.
  _messageUpdates = messagesProvider().filter(
      TelegramMessageState::followedUpdates(),
      [this](const MessageUpdate& item) { applyToMessage(item); }, _chatId);
  // The key handed to the loader is ignored: `loadNextPage` takes its starting point from the last
  // row it finds once it holds the lock.
  setPageLoader([this](const std::optional<std::int64_t>&) {
    core::fireAndForget(loadNextPage(), "TelegramMessagesState page");
  });
}

TelegramMessagesState::~TelegramMessagesState() { dispose(); }

MessagesProvider& TelegramMessagesState::messagesProvider() const {
  return _sources.providers().messages;
}

QCoro::Task<> TelegramMessagesState::loadNextPage() {
  const std::weak_ptr<const bool> alive = _alive;
  // A reset on the way empties the list this page was asked for.
  const auto asked = generation();
  // The order of the tests matters: `alive` belongs to the coroutine, while the other two read
  // members, which may no longer exist once it has expired.
  const auto current = [this, &alive, asked] {
    return !alive.expired() && !isDisposed() && generation() == asked;
  };
  co_await _opened.wait();
  if (!current()) co_return;
  _permissions.set(_chat.value("permissions", json(nullptr)));
  const auto guard = co_await _mutex.acquire();
  if (!current()) co_return;
  try {
    // Decided under the lock, since a reload that held it before may have filled the list. This
    // load then continues from the last row instead of starting over.
    const bool firstPage = items().empty();
    const json last = co_await _lastMessage();
    if (!current()) co_return;
    const auto from = firstPage ? idOfMessage(last) : std::optional(items().back()->id());
    // Only a first page can lack a starting id, when the chat has no messages. `_listed` is set
    // all the same, so the first message to arrive goes on top.
    if (!from) {
      _listed = true;
      appendLastPage({});
      co_return;
    }
    // Not awaited, so stored suggestions can show while the page is still on its way, and their
    // failure doesn't fail the page.
    if (firstPage)
      core::fireAndForget(loadChatSuggestionsFromCache(*from), "TelegramMessagesState cache");
    const auto messages = co_await messagesProvider().getHistory(
        _chatId, *from, firstPage ? kFirstPageOffset : 0);
    if (!current()) co_return;
    auto page = statesOf(messages);
    _listed = true;
    // Only an empty answer ends the paging. TDLib may return fewer messages than asked for, so a
    // short page doesn't mean the history is finished.
    if (page.empty()) {
      appendLastPage({});
    } else {
      // Read before the move, which leaves `page` without a last element to ask.
      const auto oldest = page.back()->id();
      appendPage(std::move(page), oldest);
    }
  } catch (...) {
    // A failure that arrives after a reset or disposal is dropped, so it can't mark the new list
    // as failed.
    if (current()) setError(std::current_exception());
  }
}

QCoro::Task<> TelegramMessagesState::openChat() {
  const std::weak_ptr<const bool> alive = _alive;
  try {
    co_await _sources.providers().chats.openChat(_chatId);
  } catch (...) {
    // Whatever TDLib answers, the chat's list goes on.
  }
  if (alive.expired() || isDisposed()) co_return;
  // Runs before `_opened` completes, so waiting page requests find the newest page already listed
  // and go on from its end. Loading errors are handled inside the reload, so a failed one still
  // releases them.
  co_await reloadChat();
  if (alive.expired()) co_return;
  _opened.complete();
}

QCoro::Task<> TelegramMessagesState::reloadChat() {
  const std::weak_ptr<const bool> alive = _alive;
  const auto guard = co_await _mutex.acquire();
  if (alive.expired() || isDisposed()) co_return;
  try {
    const json last = co_await _lastMessage();
    if (alive.expired() || isDisposed()) co_return;
    std::vector<json> messages;
    if (const auto from = idOfMessage(last)) {
      messages = co_await messagesProvider().getHistory(_chatId, *from, kFirstPageOffset);
      if (alive.expired() || isDisposed()) co_return;
    }
    auto fresh = statesOf(messages);
    // With nothing fetched, the rows already listed are kept.
    if (fresh.empty()) {
      replace(items(), std::nullopt);
      co_return;
    }
    // Taken before the older rows are added. If 9, 8, 7 are fetched while 8, 7, 6, 5 are listed,
    // `oldest` is 7, the loop adds 6 and 5, and the list becomes 9, 8, 7, 6, 5. The next page load
    // still starts from the last row, 5.
    const auto oldest = fresh.back()->id();
    for (const auto& item : items()) {
      const bool known = std::any_of(fresh.begin(), fresh.end(),
                                     [&](const auto& state) { return state->id() == item->id(); });
      if (!known) fresh.push_back(item);
    }
    _listed = true;
    replace(std::move(fresh), oldest);
  } catch (...) {
    if (!alive.expired() && !isDisposed()) setError(std::current_exception());
  }
}

// `item` is taken by value because the listener's reference need not last through the wait for the
// lock.
QCoro::Task<> TelegramMessagesState::handleUpdate(MessageUpdate item) {
  const std::weak_ptr<const bool> alive = _alive;
  const auto guard = co_await _mutex.acquire();
  if (alive.expired() || isDisposed()) co_return;
  applyUpdate(*item.update);
}

void TelegramMessagesState::applyUpdate(const json& update) {
  const auto type = td::typeOf(update);
  if (type == "updateMessageSendSucceeded") {
    const json& message = td::messageOf(update);
    if (isScheduled(message)) return;
    // Sending gives the message a new id, so its row is looked up by the old one. If that isn't
    // listed, the index is -1 and the message goes on top.
    replaceMessage(indexOf(td::oldMessageIdOf(update)), message);
  } else if (type == "updateDeleteMessages") {
    removeMessages(td::messageIdsOf(update));
    clearSuggestions();
  } else if (type == "updateNewMessage") {
    const json& message = td::messageOf(update);
    if (isScheduled(message)) return;
    // The index is normally -1, which puts the message on top. One that a page has already brought
    // in is replaced in its row, so it doesn't appear twice.
    replaceMessage(indexOf(td::idOf(message)), message);
    clearSuggestions();
  }
  // A failed send stays listed as it was.
}

void TelegramMessagesState::applyToMessage(const MessageUpdate& item) {
  for (const auto id : item.messageIds) {
    const auto found = _states.find(id);
    if (found == _states.end()) continue;
    found->second->apply(*item.update);
    // Comes after `apply`, so a listener that reads the state sees the new value. Ids without a
    // state are skipped and not announced.
    _messageChanges.call(id);
  }
}

void TelegramMessagesState::replaceMessage(int index, const json& message) {
  if (index < 0 && !_listed) return;
  auto rows = items();
  auto state = std::make_shared<TelegramMessageState>(_sources, _chatId, message);
  if (index < 0) {
    rows.insert(rows.begin(), state);
  } else {
    const auto replaced = std::exchange(rows[index], state);
    replaced->dispose();
    // Must come before the new entry is stored: when both messages have the same id, erasing
    // afterwards would drop the new state from the map.
    _states.erase(replaced->id());
  }
  _states[state->id()] = state;
  setItems(std::move(rows));
}

// Works on a copy and sets it once at the end, so a batch of deletions changes the list in one
// step. Ids that aren't listed are passed over.
void TelegramMessagesState::removeMessages(const std::vector<std::int64_t>& ids) {
  auto rows = items();
  for (const auto id : ids) {
    const auto found = std::find_if(rows.begin(), rows.end(),
                                    [id](const auto& state) { return state->id() == id; });
    if (found == rows.end()) continue;
    (*found)->dispose();
    _states.erase(id);
    rows.erase(found);
  }
  setItems(std::move(rows));
}

TelegramMessageStatePtr TelegramMessagesState::stateOf(const json& message) {
  // An unknown id gets an empty entry here, filled on the next line. For a known id the held state
  // is returned and the fetched `message` is ignored; the followed updates are what keep that
  // state current.
  auto& state = _states[td::idOf(message)];
  if (!state) state = std::make_shared<TelegramMessageState>(_sources, _chatId, message);
  return state;
}

std::vector<TelegramMessageStatePtr> TelegramMessagesState::statesOf(
    const std::vector<json>& messages) {
  std::vector<TelegramMessageStatePtr> states;
  states.reserve(messages.size());
  for (const auto& message : messages) states.push_back(stateOf(message));
  return states;
}

void TelegramMessagesState::keepNewestPage() {
  const auto& rows = items();
  const auto kept = std::min<std::size_t>(rows.size(), MessagesProvider::kHistoryPage);
  if (kept == rows.size()) return;
  // Dropped states must leave `_states` too, or paging back would make `stateOf` hand out disposed
  // ones.
  for (auto dropped = rows.begin() + kept; dropped != rows.end(); ++dropped) {
    (*dropped)->dispose();
    _states.erase((*dropped)->id());
  }
  // `rows` refers to the live list, so the key and the kept range are both copied out of it before
  // `reset` changes it.
  const auto oldest = rows[kept - 1]->id();
  reset({rows.begin(), rows.begin() + kept}, oldest);
}

int TelegramMessagesState::indexOf(std::int64_t messageId) const {
  const auto& rows = items();
  const auto found = std::find_if(rows.begin(), rows.end(),
                                  [messageId](const auto& state) { return state->id() == messageId; });
  return found == rows.end() ? -1 : int(found - rows.begin());
}

QCoro::Task<> TelegramMessagesState::loadChatSuggestionsFromCache(std::int64_t lastMessageId) {
  const core::TelegramObjectId dialog(_chatId), last(lastMessageId);
  // Named: g++ 12 may destroy a temporary of the awaited expression twice.
  core::FutureNotifier<Suggestions>::Loader load = [this, dialog, last] {
    return _chatSuggestions.getChatSuggestionsFromCache(dialog, last);
  };
  co_await _suggestions.runFuture(std::move(load));
}

QCoro::Task<> TelegramMessagesState::updateMessagesSuggestions() {
  std::vector<json> messages;
  for (const auto& state : items()) {
    if (int(messages.size()) == kSuggestionMessages) break;
    messages.push_back(state->value());
  }
  if (messages.empty()) co_return;
  // The rows run newest first, and the first `kSuggestionMessages` of them were taken; the
  // suggestions are asked for with the oldest first. Dates 30, 20, 10 become 10, 20, 30, and
  // messages of the same second keep their row order.
  std::stable_sort(messages.begin(), messages.end(),
                   [](const json& a, const json& b) { return td::dateOf(a) < td::dateOf(b); });
  // Named: g++ 12 may destroy a temporary of the awaited expression twice.
  core::FutureNotifier<Suggestions>::Loader load = [this, messages = std::move(messages)] {
    return getSuggestions(messages);
  };
  co_await _suggestions.runFuture(std::move(load), /*cleanData=*/true);
}

QCoro::Task<TelegramMessagesState::Suggestions> TelegramMessagesState::getSuggestions(
    std::vector<json> messages) {
  std::vector<QCoro::Task<features::ChatMessageForSuggestionDto>> dtos;
  dtos.reserve(messages.size());
  // A QCoro task starts running when it is called, so the participant lookups overlap instead of
  // waiting for one another.
  for (auto& message : messages) dtos.push_back(getChatMessageForSuggestionDto(std::move(message)));
  const std::weak_ptr<const bool> alive = _alive;
  auto ready = co_await core::awaitAll(std::move(dtos));
  // The next statement reads `_chatSuggestions`, `_chatId` and `_chat`, so the object must still
  // exist.
  core::requireAlive(alive, "TelegramMessagesState");
  co_return co_await _chatSuggestions.getChatSuggestions(core::TelegramObjectId(_chatId),
                                                         dialogTypeOfChat(_chat), std::move(ready));
}

QCoro::Task<features::ChatMessageForSuggestionDto>
TelegramMessagesState::getChatMessageForSuggestionDto(json message) {
  // The account's own messages keep the fixed id "0" and the name "Author" and need no lookup.
  // Someone else who isn't among the saved participants becomes "Unknown" in both fields.
  const bool outgoing = message.value("is_outgoing", false);
  QString userId = QStringLiteral("0"), userName = QStringLiteral("Author");
  if (!outgoing) {
    const auto person = co_await _participants.getSavedParticipant(
        core::TelegramObjectId(senderIdOf(message.at("sender_id"))));
    userId = person ? QString::number(person->id) : QStringLiteral("Unknown");
    userName = person ? person->displayName : QStringLiteral("Unknown");
  }
  const json& content = message.at("content");
  auto text = StringMessageContent::plainTextSync(content).value_or(QString());
  // Content without text is described by its type: a messagePoll that yields none becomes
  // "messagePoll message".
  if (text.isEmpty()) text = QString::fromUtf8(td::typeOf(content)) + QStringLiteral(" message");
  co_return features::ChatMessageForSuggestionDto{
      .userId = userId,
      .userName = userName,
      .messageId = core::TelegramObjectId(td::idOf(message)),
      .messageText = text,
      .messageDate = TdlibDate::asDate(td::dateOf(message)),
      .isFromAuthor = outgoing,
  };
}

void TelegramMessagesState::dispose() {
  if (isDisposed()) return;
  // The subscriptions end first, so no update reaches a state after the loop below has disposed
  // it.
  _updates.cancel();
  _messageUpdates.cancel();
  _messageChanges.clear();
  for (const auto& item : items()) item->dispose();
  _states.clear();
  PagingController::dispose();
}

}  // namespace lumra::telegram
