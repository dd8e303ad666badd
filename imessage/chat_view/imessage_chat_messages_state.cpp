/*
 * Builds a chat's rows, newest first, from two directions: `loadNextPage` appends older pages at
 * the end and `syncMessages` puts newer ones in front. Both send their page through
 * `resolveMessages`, which takes out tapbacks and group renames before rows are made. A send shows
 * as a temporary row until a message of the same text confirms it or it is marked unsent. Changed
 * lists get their new-messages label placed again before they go out. Work that resumes after a
 * read checks the alive token before it uses members.
 */
#include "imessage/chat_view/imessage_chat_messages_state.h"

#include <algorithm>
#include <unordered_set>

#include "core/await_all.h"
#include "core/errors.h"
#include "core/fire_and_forget.h"
#include "core/logging/app_logger.h"
#include "core/require_alive.h"
#include "features/chat_suggestions/chat_suggestions_repository.h"
#include "features/participants/participants_repository.h"
#include "imessage/chat_view/chat_message_for_suggestion.h"
#include "imessage/chat_view/new_messages_label.h"
#include "imessage/module/trivane.h"

namespace lumra::imessage {

namespace {

constexpr char kStateOwner[] = "IMessageChatMessagesState";

}  // namespace

// Without `ownerAlive` the state holds its own alive token; with one it only watches the owner's,
// and its work ends with that owner. The page loader must be set before the first page is
// requested on the last line.
IMessageChatMessagesState::IMessageChatMessagesState(
    ChatModel chat, features::ChatSuggestionsRepository& chatSuggestions, Trivane& client,
    core::AppLogger& logger, OnGroupNameChanged onGroupNameChanged, OnNewMessages onNewMessages,
    features::ParticipantsRepository& people, std::optional<std::weak_ptr<const bool>> ownerAlive)
    : PagingController(std::nullopt),
      _chat(std::move(chat)),
      _chatSuggestions(chatSuggestions),
      _client(client),
      _logger(logger),
      _onGroupNameChanged(std::move(onGroupNameChanged)),
      _onNewMessages(std::move(onNewMessages)),
      _people(people),
      _ownAlive(ownerAlive ? nullptr : std::make_shared<const bool>(true)),
      _alive(ownerAlive ? *ownerAlive : _ownAlive) {
  // Before the first page the key is none, and the first load asks for the newest message only.
  setPageLoader([this](const std::optional<QString>& pageKey) {
    core::fireAndForget(loadNextPage(pageKey, /*loadOnlyFirstItem=*/!pageKey),
                        "loading an iMessage message page");
  });
  requestNextPage();
}

IMessageChatMessagesState::~IMessageChatMessagesState() {
  dispose();
}

// Made at first use. One made after `dispose` would get the reset token, which counts as expired
// from the start.
MessagesLoaderToOlder& IMessageChatMessagesState::olderLoader() {
  if (!_olderLoader)
    _olderLoader = std::make_unique<MessagesLoaderToOlder>(
        MessagesLoaderParams{dialogId(), _client, _logger, kPageSize, _alive}, _people);
  return *_olderLoader;
}

MessagesLoaderToNewer& IMessageChatMessagesState::newerLoader() {
  if (!_newerLoader)
    _newerLoader = std::make_unique<MessagesLoaderToNewer>(
        MessagesLoaderParams{dialogId(), _client, _logger, kPageSize, _alive}, _people);
  return *_newerLoader;
}

QCoro::Task<> IMessageChatMessagesState::loadNextPage(std::optional<QString> pageKey,
                                                      bool loadOnlyFirstItem) {
  const std::weak_ptr<const bool> alive = _alive;
  // A list cut from its client reads nothing more.
  if (alive.expired()) co_return;
  // A list shortened meanwhile no longer ends where this page goes.
  const auto asked = generation();
  try {
    auto loading = olderLoader().loadNextPage(pageKey, loadOnlyFirstItem);
    const auto page = co_await std::move(loading);
    if (alive.expired() || isDisposed() || generation() != asked) co_return;
    _lastMessageId.reset();
    if (!page.empty()) _lastMessageId = IMessageObjectId(page.front()->guid);
    const auto resolved = resolveMessages(page);
    auto list = items();
    // The outer level tells whether a next page exists, the inner one is its key. The two are kept
    // apart because a key without a value already stands for the first page.
    std::optional<std::optional<QString>> nextKey;
    if (page.empty()) {
      // The history is complete: the oldest message gets its day separator.
      const auto oldest = std::ranges::find_if(list.rbegin(), list.rend(), [](const auto& item) {
        return std::holds_alternative<MessageChatItem>(item);
      });
      if (oldest != list.rend()) {
        // Only the message's own date will do here: the fallback to the current time would put a
        // wrong day above the oldest message.
        if (const auto& date = std::get<MessageChatItem>(*oldest).message->date)
          list.emplace_back(DateSeparatorChatItem{*date});
      }
    } else {
      auto pageItems =
          olderLoader().generateNextPageItems(resolved, MessagesLoaderToOlder::getLastItem(list));
      list.insert(list.end(), std::make_move_iterator(pageItems.begin()),
                  std::make_move_iterator(pageItems.end()));
      // A page of tapbacks and renames only still moves the key past itself.
      nextKey.emplace(page.back()->guid);
    }
    if (loadOnlyFirstItem && !page.empty()) _isInitialized = true;
    _isDone = placeNewMessagesLabel(list, _chat.lastDoneMessageTimestamp);
    replace(std::move(list), std::move(nextKey));
    if (loadOnlyFirstItem && !page.empty()) {
      // Both reads start after `replace`, since restoring stored sends pairs them with the first
      // row of `items()`.
      core::fireAndForget(loadChatSuggestionsFromCache(IMessageObjectId(page.front()->guid)),
                          "loading cached iMessage suggestions");
      core::fireAndForget(loadTemporaryMessages(), "loading stored iMessage sends");
    }
  } catch (...) {
    // A failure is reported under the same conditions as a success: a list that is gone, disposed
    // or shortened meanwhile has no use for this page's error.
    if (alive.expired() || isDisposed() || generation() != asked) co_return;
    _logger.e("error loading next page: " + _chat.guid, std::current_exception());
    setError(std::current_exception());
  }
}

// Cuts the list back so that older pages are read again on demand. If the page size were 3, the
// rows message, message, sending, message, separator, message would be cut after the fourth row.
void IMessageChatMessagesState::keepNewestPage() {
  auto list = items();
  const auto isMessage = [](const ChatItemState& item) {
    return std::holds_alternative<MessageChatItem>(item);
  };
  // Below the page's oldest message, and below every temporary item, which the repository
  // still turns unsent or removes.
  std::size_t end = 0;
  int messages = 0;
  for (std::size_t index = 0; index < list.size(); ++index) {
    if (isMessage(list[index]) && messages < kPageSize) {
      ++messages;
      end = index + 1;
    } else if (temporaryItemOf(list[index])) {
      end = index + 1;
    }
  }
  const auto kept = list.begin() + static_cast<std::ptrdiff_t>(end);
  // With only separators or a label below the cut no message would go, so the list and its paging
  // key stay as they are.
  if (std::none_of(kept, list.end(), isMessage)) return;
  list.erase(kept, list.end());
  // Searched from the end, because a temporary item low in the list may have kept messages older
  // than the page's. A message is sure to be found: one lies past the cut only after a full page
  // was counted above it.
  const auto oldest =
      std::get<MessageChatItem>(*std::ranges::find_if(list.rbegin(), list.rend(), isMessage))
          .message->guid;
  _isDone = placeNewMessagesLabel(list, _chat.lastDoneMessageTimestamp);
  reset(std::move(list), oldest);
}

// Sorts a raw page: tapbacks are folded into `_reactions`, group renames go to the callback, and
// the rest keep their order. The tapback test comes first, and a rename makes no row even when no
// callback is set.
std::vector<MessagePtr> IMessageChatMessagesState::resolveMessages(
    const std::vector<MessagePtr>& page) {
  std::vector<MessagePtr> remaining;
  for (const auto& message : page) {
    if (const auto reaction = message->reaction()) {
      _reactions.fold(*reaction);
    } else if (message->groupTitle && !message->groupTitle->isEmpty()) {
      if (_onGroupNameChanged)
        _onGroupNameChanged(*message->groupTitle,
                            message->date.value_or(QDateTime::currentDateTime()));
    } else {
      remaining.push_back(message);
    }
  }
  return remaining;
}

QCoro::Task<> IMessageChatMessagesState::syncMessages() {
  const std::weak_ptr<const bool> alive = _alive;
  // The guard is held until this coroutine ends, so a second sync waits and then takes its
  // starting guid from the list the first one left.
  auto acquiring = _syncLock.acquire();
  auto guard = co_await std::move(acquiring);
  // Must come before `isDisposed()`, which would already read a member of a state that may be
  // gone.
  core::requireAlive(alive, kStateOwner);
  if (isDisposed()) co_return;
  auto syncing =
      newerLoader().syncNextPages(initialLastGuid(), [this](std::vector<MessagePtr> page) {
        // Asked for each page, as the list may be disposed between two of them.
        if (!isDisposed()) onNewerPageLoaded(std::move(page));
      });
  co_await std::move(syncing);
}

// Chooses the message to read on from. Without temporary items it is the newest; with them the
// start moves back, so that a message confirming a send is not passed over. Without any listed
// message there is no guid.
std::optional<QString> IMessageChatMessagesState::initialLastGuid() const {
  const auto& list = items();
  const auto newest = std::ranges::find_if(
      list, [](const auto& item) { return std::holds_alternative<MessageChatItem>(item); });
  if (newest == list.end()) return std::nullopt;
  const auto& newestMessage = std::get<MessageChatItem>(*newest);
  const auto oldestTemporary =
      std::ranges::find_if(list.rbegin(), list.rend(),
                           [](const auto& item) { return temporaryItemOf(item) != nullptr; });
  if (oldestTemporary == list.rend()) return newestMessage.message->guid;
  // With messages of 10:00 and 10:05 and a send of 10:02, the limit is 10:05 and reading starts
  // after the 10:00 message. With a send of 10:07 it starts after the 10:05 one.
  const auto later = std::max(newestMessage.date(), dateOf(*oldestTemporary));
  for (const auto& item : list) {
    const auto* message = std::get_if<MessageChatItem>(&item);
    if (message && message->date() < later) return message->message->guid;
  }
  // Every message is as new as the send: read on from the newest.
  return newestMessage.message->guid;
}

void IMessageChatMessagesState::onNewerPageLoaded(std::vector<MessagePtr> page) {
  std::unordered_set<QString> listed;
  // A sync can start below messages that are already listed, so its page may repeat them. They are
  // dropped before anything is folded, announced or matched with a send.
  for (const auto& item : items())
    if (const auto* message = std::get_if<MessageChatItem>(&item))
      listed.insert(message->message->guid);
  std::erase_if(page, [&](const MessagePtr& message) { return listed.contains(message->guid); });

  const auto* first = items().empty() ? nullptr : &items().front();
  auto fresh = newerLoader().generateNextPageItems(resolveMessages(page), first);
  // When no row came out, as with tapbacks and renames, nothing is announced and the suggestions
  // stay.
  if (fresh.empty()) return;

  // Announced in the order they arrived, oldest first.
  std::vector<core::NewMessageData> newMessages;
  for (auto it = fresh.rbegin(); it != fresh.rend(); ++it)
    if (const auto* message = std::get_if<MessageChatItem>(&*it))
      newMessages.push_back(message->getNewMessageData());
  if (_onNewMessages) _onNewMessages(std::move(newMessages));

  // Read after the callback, so a change it made to the list is carried over. The callback itself
  // still sees the list without the new rows.
  const auto& current = items();
  fresh.insert(fresh.end(), current.begin(), current.end());
  _lastMessageId = IMessageObjectId(page.front()->guid);
  // The suggestions answered the previous state of the conversation, so they are emptied.
  _messagesSuggestions.setData({});
  // Listed messages have left `page`, so they cannot confirm a second send of the same text here.
  confirmTemporaryItems(page, fresh);
  publish(std::move(fresh));
}

// Each of the user's own new messages confirms one temporary item of its text: the oldest.
void IMessageChatMessagesState::confirmTemporaryItems(const std::vector<MessagePtr>& page,
                                                      std::vector<ChatItemState>& items) {
  // Page and list both run newest first, so walking each backwards pairs oldest with oldest. With
  // two sends of "ok" and one new "ok", only the older send goes.
  for (auto message = page.rbegin(); message != page.rend(); ++message) {
    const auto match = std::ranges::find_if(items.rbegin(), items.rend(), [&](const auto& item) {
      const auto* temporary = temporaryItemOf(item);
      return temporary && confirmsSend(**message, temporary->text);
    });
    if (match == items.rend()) continue;
    // The id is read before the erase below invalidates `match`. The deletion is not awaited, so
    // the row leaves the list at once.
    core::fireAndForget(_client.deleteTemporaryMessage(temporaryItemOf(*match)->id),
                        "deleting a confirmed iMessage send");
    // The base of a reverse iterator lies one past its element, so the base of the next one is the
    // element itself.
    const auto removed = items.erase(std::next(match).base());
    // The row above was paired with the item that went.
    newerLoader().pairAgain(items, static_cast<std::size_t>(removed - items.begin()));
  }
}

void IMessageChatMessagesState::publish(std::vector<ChatItemState> items) {
  // A removed temporary item can leave its day separator at the top, where none belongs.
  const auto firstRow = std::ranges::find_if(items, [](const ChatItemState& item) {
    return !std::holds_alternative<DateSeparatorChatItem>(item);
  });
  // Takes off every leading separator, and a list of nothing else becomes empty. This comes before
  // the label is placed, so that the label is set against the final rows.
  items.erase(items.begin(), firstRow);
  _isDone = placeNewMessagesLabel(items, _chat.lastDoneMessageTimestamp);
  setItems(std::move(items));
}

void IMessageChatMessagesState::updateChat(ChatModel chat) {
  // Thrown before anything changes, so a wrong chat leaves the state untouched.
  if (chat.guid != _chat.guid) throw core::StateError("wrong chat guid");
  _chat = std::move(chat);
  // The rows are the same, but the label depends on the chat's `lastDoneMessageTimestamp` and has
  // to be placed again.
  publish(items());
}

// Shows the item first and stores it afterwards, so a failed write reaches the caller while the
// item is already listed.
QCoro::Task<> IMessageChatMessagesState::addSendingMessage(
    core::TemporaryObjectId id, QString text, std::optional<MessageModel> replyToMessage,
    bool updateInCache) {
  const auto* first = items().empty() ? nullptr : &items().front();
  auto quoted = replyToMessage ? std::make_shared<const MessageModel>(*replyToMessage) : nullptr;
  auto fresh = newerLoader().generateSendingMessage(text, first, std::move(quoted), id);
  // The stored row takes the item's own date, so both carry the same time.
  const auto date = dateOf(fresh.front());
  const auto& current = items();
  fresh.insert(fresh.end(), current.begin(), current.end());
  publish(std::move(fresh));
  // Restored sends stop here, as their row is stored already; on that path nothing suspends.
  if (!updateInCache) co_return;
  std::optional<QString> replyGuid;
  // The row names the quote's thread, so that a restored item quotes and retries in it.
  if (replyToMessage)
    replyGuid = replyToMessage->threadOriginatorGuid.value_or(replyToMessage->guid);
  auto storing = _client.addTemporaryMessage({.temporaryMessageId = std::move(id),
                                              .chatGuid = _chat.guid,
                                              .messageText = std::move(text),
                                              .date = date,
                                              .status = TemporaryMessageStatus::pending,
                                              .replyMessageGuid = std::move(replyGuid)});
  co_await std::move(storing);
}

QCoro::Task<> IMessageChatMessagesState::markMessageAsUnsent(core::TemporaryObjectId id,
                                                             bool updateInCache) {
  auto list = items();
  const auto sending = std::ranges::find_if(list, [&](const ChatItemState& item) {
    const auto* candidate = std::get_if<SendingMessageChatItem>(&item);
    return candidate && candidate->id == id;
  });
  // An id that is unknown, or whose item is already unsent, ends here before any change.
  if (sending == list.end()) throw core::StateError("sending message not found");
  // The cast copies the shared fields, id, text, quote and all, into the other kind. The item
  // keeps its place in the list, and only its date is set anew.
  UnsentMessageChatItem unsent{
      static_cast<const TemporaryMessageChatItem&>(std::get<SendingMessageChatItem>(*sending))};
  unsent.date = QDateTime::currentDateTime();
  *sending = std::move(unsent);
  publish(std::move(list));
  if (!updateInCache) co_return;
  auto storing = _client.changeTemporaryMessageStatus(std::move(id));
  co_await std::move(storing);
}

QCoro::Task<> IMessageChatMessagesState::removeUnsentMessage(core::TemporaryObjectId id) {
  auto list = items();
  const auto removed = std::erase_if(list, [&](const ChatItemState& item) {
    const auto* unsent = std::get_if<UnsentMessageChatItem>(&item);
    return unsent && unsent->id == id;
  });
  // Only an unsent item can be removed. A sending one, or an unknown id, ends here without
  // touching the stored rows.
  if (removed == 0) co_return;
  publish(std::move(list));
  auto deleting = _client.deleteTemporaryMessage(std::move(id));
  co_await std::move(deleting);
}

QCoro::Task<> IMessageChatMessagesState::loadTemporaryMessages() {
  const std::weak_ptr<const bool> alive = _alive;
  std::vector<TemporaryMessageModel> stored;
  try {
    auto reading = _client.getTemporaryMessages(_chat.guid);
    stored = co_await std::move(reading);
  } catch (...) {
    // A list closed meanwhile has no one to tell.
    if (alive.expired()) co_return;
    throw;
  }
  // The empty check is needed as well: `dropConfirmedSends` reads the first stored row without
  // asking.
  if (alive.expired() || isDisposed() || stored.empty()) co_return;
  auto confirming = dropConfirmedSends(std::move(stored));
  stored = co_await std::move(confirming);
  if (alive.expired() || isDisposed()) co_return;
  // Whatever its stored status, a send of an earlier run that the database does not show did
  // not go through.
  for (const auto& row : stored) {
    // The rows come back oldest first and each is put on top, so the newest send ends up highest.
    // Both calls leave the store alone, since these rows came from it.
    auto adding = addSendingMessage(row.temporaryMessageId, row.messageText, row.replyMessage,
                                    /*updateInCache=*/false);
    co_await std::move(adding);
    auto marking = markMessageAsUnsent(row.temporaryMessageId, /*updateInCache=*/false);
    co_await std::move(marking);
  }
}

// A send may have gone out just before the app went: as on the live path, each of the user's own
// messages of its text dated since it was made confirms one of them, the oldest.
QCoro::Task<std::vector<TemporaryMessageModel>> IMessageChatMessagesState::dropConfirmedSends(
    std::vector<TemporaryMessageModel> stored) {
  const std::weak_ptr<const bool> alive = _alive;
  // Oldest first, so that the front gives the earliest date to read back to and the search below
  // meets the oldest send first.
  std::ranges::stable_sort(stored, std::less{}, &TemporaryMessageModel::date);
  const auto since = stored.front().date;
  std::vector<MessagePtr> recent;  // newest first
  std::optional<QString> olderThan;
  // Reads pages from the newest message backwards until one ends before the oldest send, or the
  // history ends. For a send of 10:00, a page ending at 10:20 asks for another, and one ending at
  // 9:50 is the last.
  do {
    auto reading = olderLoader().loadNextPage(olderThan, /*loadOnlyFirstItem=*/false);
    const auto page = co_await std::move(reading);
    core::requireAlive(alive, kStateOwner);
    if (page.empty()) break;
    recent.insert(recent.end(), page.begin(), page.end());
    olderThan = page.back()->guid;
  } while (messageDate(*recent.back()) >= since);

  for (auto message = recent.rbegin(); message != recent.rend(); ++message) {
    const auto sent = std::ranges::find_if(stored, [&](const TemporaryMessageModel& row) {
      // The date keeps an earlier message of the same text from confirming a later send: with
      // sends of "ok" at 10:00 and 10:05, an "ok" of 10:03 confirms the first and the second
      // stays.
      return row.date <= messageDate(**message) && confirmsSend(**message, row.messageText);
    });
    if (sent == stored.end()) continue;
    core::fireAndForget(_client.deleteTemporaryMessage(sent->temporaryMessageId),
                        "deleting a confirmed iMessage send");
    stored.erase(sent);
  }
  co_return stored;
}

std::uint64_t IMessageChatMessagesState::addTemporaryReaction(const QString& messageGuid,
                                                              const MessageReactionType& type) {
  return _reactions.addTemporary(messageGuid, type);
}

void IMessageChatMessagesState::removeTemporaryReaction(const QString& messageGuid,
                                                        std::uint64_t token) {
  _reactions.removeTemporary(messageGuid, token);
}

QCoro::Task<> IMessageChatMessagesState::loadChatSuggestionsFromCache(IMessageObjectId newestId) {
  // Named: g++ 12 may destroy a temporary of the awaited expression twice.
  core::FutureNotifier<Suggestions>::Loader load = [this, newestId] {
    return _chatSuggestions.getChatSuggestionsFromCache(dialogId(), newestId);
  };
  co_await _messagesSuggestions.runFuture(std::move(load));
}

// Asks for suggestions on the newest messages that have text, up to `kSuggestionMessages`.
// Temporary items, separators and the label do not count, and without any text the present
// suggestions stay.
QCoro::Task<> IMessageChatMessagesState::updateMessagesSuggestions() {
  std::vector<MessageChatItem> texts;
  for (const auto& item : items()) {
    if (std::ssize(texts) == kSuggestionMessages) break;
    const auto* message = std::get_if<MessageChatItem>(&item);
    if (message && !message->message->universalText().value_or(QString()).isEmpty())
      texts.push_back(*message);
  }
  if (texts.empty()) co_return;
  // The picks were gathered newest first; this turns them into conversation order.
  std::ranges::stable_sort(texts, std::less{}, &MessageChatItem::date);
  core::FutureNotifier<Suggestions>::Loader load = [this, texts = std::move(texts)] {
    return getSuggestions(texts);
  };
  co_await _messagesSuggestions.runFuture(std::move(load), /*cleanData=*/true);
}

QCoro::Task<IMessageChatMessagesState::Suggestions> IMessageChatMessagesState::getSuggestions(
    std::vector<MessageChatItem> items) {
  std::vector<QCoro::Task<features::ChatMessageForSuggestionDto>> dtos;
  dtos.reserve(items.size());
  for (auto& item : items)
    dtos.push_back(getChatMessageForSuggestionDto(std::move(item), _people, _logger));
  const std::weak_ptr<const bool> alive = _alive;
  auto all = core::awaitAll(std::move(dtos));
  auto ready = co_await std::move(all);
  // Needed before `_chat` and `_chatSuggestions` are read, as the state may have gone during the
  // lookups.
  core::requireAlive(alive, kStateOwner);
  const auto type = _chat.isGroup() ? core::DialogType::group : core::DialogType::user;
  auto asked = _chatSuggestions.getChatSuggestions(dialogId(), type, std::move(ready));
  co_return co_await std::move(asked);
}

void IMessageChatMessagesState::dispose() {
  // Lets the destructor call this again after an earlier explicit call.
  if (isDisposed()) return;
  // The list may outlive the client by a few turns: a read under way ends where it resumes,
  // and no loader reads through the client again.
  _ownAlive.reset();
  // Dropping `_ownAlive` expires the copies that waiting coroutines hold. With an owner's token
  // those copies stay valid, which is why list changes also ask `isDisposed()`.
  _alive.reset();
  _olderLoader.reset();
  _newerLoader.reset();
  _messagesSuggestions.dispose();
  PagingController::dispose();
}

}  // namespace lumra::imessage
