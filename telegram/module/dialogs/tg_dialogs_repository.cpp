/*
 * Turns the current account's main chat list into published dialog entities and carries out
 * per-chat requests such as sending, reading, searching and drafts. A list change goes through
 * onListChanged and the throttle to rebuild, which fetches unknown chats, makes their entities and
 * publishes them in list order. The maps keyed by chat id are shared between these paths, so a
 * coroutine that touches them after a wait first checks that the repository still exists.
 * forgetEverything empties the maps and stops following the list; a later sync follows it again.
 */
#include "telegram/module/dialogs/tg_dialogs_repository.h"

#include <cxxabi.h>

#include <QDateTime>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <typeinfo>
#include <utility>

#include "core/await_all.h"
#include "core/errors.h"
#include "core/fire_and_forget.h"
#include "core/ids/telegram_object_id.h"
#include "core/utils/dialog_title_search.h"
#include "features/notifications/notification_filter_repository.h"
#include "telegram/engine/accounts/tdlib_providers_combine.h"
#include "telegram/engine/tdlib/td_fields.h"
#include "telegram/module/tg_message_dto.h"

namespace lumra::telegram {

namespace {

using nlohmann::json;

std::int64_t chatIdOf(const core::UnifiedObjectId& dialogId) {
  return dialogId.as<core::TelegramObjectId>().nativeValue();
}

std::optional<json> replyTargetOf(const core::SendMessageDTO& dto) {
  if (!dto.replyToMessageId) return std::nullopt;
  return json{{"@type", "inputMessageReplyToMessage"},
              {"message_id", dto.replyToMessageId->as<core::TelegramObjectId>().nativeValue()}};
}

// The class name without its namespaces.
QString typeNameOf(const core::SendMessageDTO& dto) {
  const char* mangled = typeid(dto).name();
  int status = 0;
  // __cxa_demangle allocates its result with malloc, so std::free has to release it.
  const std::unique_ptr<char, decltype(&std::free)> demangled(
      abi::__cxa_demangle(mangled, nullptr, nullptr, &status), &std::free);
  const QString name = QString::fromLatin1(status == 0 ? demangled.get() : mangled);
  // The + 1 leaves one colon, which remove then takes away: "lumra::telegram::TgMessageDTO" is cut
  // to ":TgMessageDTO" and then to the bare name. Without "::" the index is -1 and the whole name
  // is kept.
  return name.mid(name.lastIndexOf(QStringLiteral("::")) + 1).remove(u':');
}

}  // namespace

TgDialogsRepository::TgDialogsRepository(core::AppEventsRepository& events,
                                         features::ChatSuggestionsRepository& chatSuggestions,
                                         AccountSources sources,
                                         features::NotificationFilterRepository& notificationFilter,
                                         features::ParticipantsRepository& participants,
                                         features::GroupsRepository& groups)
    : _events(events),
      _chatSuggestions(chatSuggestions),
      _sources(std::move(sources)),
      _notificationFilter(notificationFilter),
      _participants(participants),
      _groups(groups) {
  followMainList();
}

TgDialogsRepository::~TgDialogsRepository() {
  forgetEverything();
}

ChatListsProvider& TgDialogsRepository::chatListsProvider() const {
  return _sources.providers().chatLists;
}
ChatsProvider& TgDialogsRepository::chatsProvider() const {
  return _sources.providers().chats;
}
MessagesProvider& TgDialogsRepository::messagesProvider() const {
  return _sources.providers().messages;
}

void TgDialogsRepository::followMainList() {
  UnorderedChatList* list = nullptr;
  try {
    list = chatListsProvider().chatListMain();
  } catch (...) {
    return;  // no account runs yet; sync follows it once one does
  }
  // A departed account's list ended the subscription with it.
  if (!list || (list == _followedList && _listSubscription.active())) return;
  _followedList = list;
  _listSubscription = list->addListener([this] { onListChanged(); });
  // Called directly so that chats the list already holds are published without waiting for the
  // next change.
  onListChanged();
}

void TgDialogsRepository::onListChanged() {
  _listThrottle.call([this] { core::fireAndForget(rebuild(), "TgDialogsRepository rebuild"); });
  // Once a sync has started, each change restarts the quiet period, so the status turns to done
  // only after the list has been still for kSyncSettleTime.
  if (_syncStarted) _syncDone.call([this] { syncStatus().set(core::DialogsSyncStatus::done); });
}

QCoro::Task<> TgDialogsRepository::rebuild() {
  // Rebuilds can overlap while they wait for chats: if number 4 is still fetching when number 5
  // starts, 4 finds 5 in _rebuildGeneration when it resumes and leaves without publishing.
  const quint64 generation = ++_rebuildGeneration;
  UnorderedChatList* list = _followedList;
  if (!list || !_listSubscription.active()) co_return;
  const std::weak_ptr<const bool> alive = _alive;
  // A copy, so that changes to the list during the fetches cannot alter the members this pass
  // works through.
  const std::vector<BriefChatInfo> members = list->value();

  // New chats are fetched side by side; the list keeps the snapshot's order.
  std::vector<std::int64_t> newChats;
  std::vector<QCoro::Task<json>> fetches;
  for (const BriefChatInfo& member : members) {
    // Updated before any wait, and for known chats too, so that getLastMessage has a recent
    // message to fall back on.
    _lastMessages[member.chatId()] = member.sharedLastMessage();
    if (_dialogsByChat.contains(member.chatId()) ||
        std::ranges::find(newChats, member.chatId()) != newChats.end())
      continue;
    newChats.push_back(member.chatId());
    fetches.push_back(getChat(member.chatId()));
  }
  std::vector<json> chats;
  if (!fetches.empty()) chats = co_await core::awaitAll(std::move(fetches));
  // alive is tested first, because the other conditions read members that are gone if the
  // repository was destroyed during the wait.
  if (alive.expired() || generation != _rebuildGeneration || list != _followedList ||
      !_listSubscription.active())
    co_return;

  for (std::size_t i = 0; i < newChats.size(); ++i) {
    // getDialogById may have made the entity during the fetches; making another would leave two
    // entities for one chat.
    if (!_dialogsByChat.contains(newChats[i]))
      makeDialog(*list, chats[i], *_lastMessages.at(newChats[i]));
  }
  DialogList dialogs;
  dialogs.reserve(members.size());
  // Each member had an entity before the fetches or got one just above. Entities are erased only
  // in forgetEverything, which also raises the generation, so a pass that reaches this line has
  // lost none of them.
  for (const BriefChatInfo& member : members) dialogs.push_back(_dialogsByChat.at(member.chatId()));
  publishDialogs(std::move(dialogs));
}

TgDialogsRepository::EntityPtr TgDialogsRepository::makeDialog(UnorderedChatList& list,
                                                               const json& chat, json lastMessage) {
  const std::int64_t chatId = td::idOf(chat);
  // getDialogById passes null, in which case the message held by the fetched chat is used.
  if (!lastMessage.is_object()) lastMessage = td::objectField(chat, "last_message");
  auto entity = std::make_shared<TelegramDialogEntity>(
      _events, _sources, chat, list.chats()[chatId], std::move(lastMessage), _notificationFilter,
      _notificationFilter.settings()[core::TelegramObjectId(chatId)],
      TelegramDialogBinding{_groups, _participants, _avatars});
  _dialogsByChat[chatId] = entity;
  makeMessagesState(chat);
  return entity;
}

void TgDialogsRepository::makeMessagesState(const json& chat) {
  const std::int64_t chatId = td::idOf(chat);
  // Replaces any earlier message list of the chat. The callback holds a bare this, which relies on
  // the repository owning the list and so outliving it.
  _messageLists[chatId] = std::make_unique<TelegramMessagesState>(
      _sources, chat, _chatSuggestions, [this, chatId] { return getLastMessage(chatId); },
      _participants);
}

QCoro::Task<json> TgDialogsRepository::getChat(std::int64_t chatId) {
  // Copies: a stored lvalue given to co_return would be moved out of the map.
  if (const auto it = _chats.find(chatId); it != _chats.end()) co_return json(it->second);
  const std::weak_ptr<const bool> alive = _alive;
  auto fetching = chatsProvider().getChat(chatId);
  json chat = co_await std::move(fetching);
  // emplace keeps the first result when two calls fetched the same chat at once.
  if (!alive.expired()) _chats.emplace(chatId, chat);
  co_return chat;
}

QCoro::Task<json> TgDialogsRepository::getLastMessage(std::int64_t chatId) {
  const std::weak_ptr<const bool> alive = _alive;
  std::optional<json> fresh;
  try {
    // Asks the provider and not getChat, whose cached copy would keep returning the last message
    // of the first fetch.
    auto fetching = chatsProvider().getChat(chatId);
    const json chat = co_await std::move(fetching);
    if (const json& last = td::objectField(chat, "last_message"); last.is_object()) fresh = last;
  } catch (...) {
    // Falls back to the last message seen.
  }
  if (alive.expired()) throw core::StateError("The Telegram dialogs are gone");
  if (fresh) {
    _lastMessages[chatId] = makeTdObject(*fresh);
    co_return *fresh;
  }
  const auto it = _lastMessages.find(chatId);
  if (it == _lastMessages.end()) throw core::NotFoundError("Last message not found");
  co_return *it->second;
}

TelegramMessagesState& TgDialogsRepository::getMessagesState(std::int64_t chatId) {
  if (const auto it = _messageLists.find(chatId); it != _messageLists.end()) return *it->second;
  const auto chat = _chats.find(chatId);
  if (!_dialogsByChat.contains(chatId) || chat == _chats.end())
    throw core::NotFoundError("Dialog or chat not found");
  // The dialog exists and its chat is cached, so a missing message list is made on demand.
  makeMessagesState(chat->second);
  return *_messageLists.at(chatId);
}

QCoro::Task<> TgDialogsRepository::sync() {
  syncStatus().set(core::DialogsSyncStatus::inProgress);
  // Set before followMainList, whose direct call of onListChanged can then already start the wait
  // for a quiet list.
  _syncStarted = true;
  followMainList();
  try {
    auto loading = chatListsProvider().requestLoadingMoreChats();
    co_await std::move(loading);
  } catch (...) {
    // Nothing more to load, or TDLib refused: the list shows what it has.
  }
}

QCoro::Task<> TgDialogsRepository::sendMessage(std::shared_ptr<const core::SendMessageDTO> dto) {
  const std::int64_t chatId = chatIdOf(dto->dialogId);
  const auto replyTo = replyTargetOf(*dto);
  // The exact dynamic type is compared, so a class derived from one of these is refused as well; a
  // match makes the static_cast below valid.
  const std::type_info& kind = typeid(*dto);
  if (kind == typeid(core::SendTextMessageDTO)) {
    const auto& text = static_cast<const core::SendTextMessageDTO&>(*dto);
    co_await messagesProvider().sendMessage(chatId, inputMessageText(text.messageText), replyTo);
  } else if (kind == typeid(TgMessageDTO)) {
    const auto& content = static_cast<const TgMessageDTO&>(*dto);
    co_await messagesProvider().sendMessage(chatId, content.content, replyTo);
  } else if (kind == typeid(TgMessageAlbumDTO)) {
    const auto& album = static_cast<const TgMessageAlbumDTO&>(*dto);
    co_await messagesProvider().sendMessageAlbum(chatId, album.contents, replyTo);
  } else {
    throw core::TypeError("Invalid message type: " + typeNameOf(*dto).toStdString());
  }
}

QCoro::Task<> TgDialogsRepository::markRead(core::UnifiedObjectId dialogId) {
  const std::int64_t chatId = chatIdOf(dialogId);
  const auto entity = _dialogsByChat.find(chatId);
  // A chat without an entity or a known count is taken as read, and no request goes out for it.
  const int unread = entity == _dialogsByChat.end() ? 0 : entity->second->unreadCount().value_or(0);
  const auto list = _messageLists.find(chatId);
  if (unread == 0 || list == _messageLists.end()) co_return;
  std::vector<std::int64_t> ids;
  for (const auto& message : list->second->messages()) {
    // The test comes before the push and lets one more through: with 3 unread it stops at a size
    // of 4, or earlier if the list is shorter.
    if (std::cmp_greater(ids.size(), unread)) break;
    ids.push_back(message->id());
  }
  if (ids.empty()) co_return;
  co_await chatsProvider().markAsRead(chatId, std::move(ids));
}

QCoro::Task<TgDialogsRepository::DialogList> TgDialogsRepository::searchDialogs(QString query) {
  const std::weak_ptr<const bool> alive = _alive;
  auto searching = chatsProvider().searchChats(query.toStdString());
  const json found = co_await std::move(searching);
  if (alive.expired()) co_return DialogList{};

  std::vector<EntityPtr> known;
  const auto ids = found.find("chat_ids");
  // A reply without a chat_ids array is treated as one with no matches.
  for (const json& id : ids != found.end() && ids->is_array() ? *ids : json::array()) {
    if (!id.is_number_integer()) continue;
    const auto it = _dialogsByChat.find(id.get<std::int64_t>());
    if (it != _dialogsByChat.end()) known.push_back(it->second);
  }
  // Equal scores keep the reverse of TDLib's order.
  std::ranges::reverse(known);
  // TDLib found them: none is dropped.
  const auto ranked = core::searchDialogsByTitle(known, query, 0);
  co_return DialogList(ranked.begin(), ranked.end());
}

QCoro::Task<std::shared_ptr<core::UnifiedDialogEntity>> TgDialogsRepository::getDialogById(
    core::UnifiedObjectId dialogId) {
  const std::int64_t chatId = chatIdOf(dialogId);
  // Copies: a stored lvalue given to co_return would be moved out of the map.
  if (const auto it = _dialogsByChat.find(chatId); it != _dialogsByChat.end())
    co_return EntityPtr(it->second);
  const std::weak_ptr<const bool> alive = _alive;
  auto fetching = getChat(chatId);
  const json chat = co_await std::move(fetching);
  if (alive.expired()) co_return std::shared_ptr<core::UnifiedDialogEntity>();
  // Looked up again because a rebuild may have made the entity while the chat was being fetched.
  if (const auto it = _dialogsByChat.find(chatId); it != _dialogsByChat.end())
    co_return EntityPtr(it->second);
  UnorderedChatList* list = chatListsProvider().chatListMain();
  if (!list) throw core::StateError("The Telegram chat list is not ready");
  // The new entity is kept in _dialogsByChat but not published; a later rebuild reuses it if the
  // list contains the chat.
  co_return makeDialog(*list, chat, nullptr);
}

QCoro::Task<> TgDialogsRepository::createDraft(core::UnifiedObjectId dialogId, QString text) {
  json draft = {{"@type", "draftMessage"},
                {"reply_to", nullptr},
                {"date", QDateTime::currentSecsSinceEpoch()},
                {"input_message_text", inputMessageText(text)},
                {"effect_id", 0}};
  co_await messagesProvider().setDraft(chatIdOf(dialogId), std::move(draft));
}

QCoro::Task<> TgDialogsRepository::deleteDraft(core::UnifiedObjectId dialogId) {
  // Sends an ordinary draftMessage with an empty text and the current date.
  return createDraft(std::move(dialogId), QString());
}

void TgDialogsRepository::clearData() {
  DialogsRepository::clearData();
  forgetEverything();
}

void TgDialogsRepository::dispose() {
  DialogsRepository::dispose();
  forgetEverything();
}

void TgDialogsRepository::forgetEverything() {
  _clearing.call();
  // Makes a rebuild that is waiting for chats stop when it resumes; without this it could put
  // entities back into the emptied maps.
  ++_rebuildGeneration;
  _listThrottle.cancel();
  _listSubscription.cancel();
  _followedList = nullptr;
  // Entities only looked up by id were never published; they would listen to a departed
  // account.
  for (const auto& [chatId, entity] : _dialogsByChat) {
    // Entities that are already disposed are skipped, so that dispose is not run on them a second
    // time.
    if (!entity->isDisposed()) entity->dispose();
  }
  _dialogsByChat.clear();
  _lastMessages.clear();
  _messageLists.clear();
  _chats.clear();
}

}  // namespace lumra::telegram
