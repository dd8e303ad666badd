/*
 * Keeps one entity per chat in _dialogsById and publishes the entities as the dialog list. Client
 * events enter through apply, which changes the entity of the chat concerned, the list, or both,
 * and starts sync when the page reports ready. A new chat takes the same steps whichever way it
 * comes in: addToMap, linkMute, then publishing. Map and list must change together, or a chat is
 * known but not listed. Coroutines that use members after a wait first test a weak copy of _alive,
 * since the repository may be gone by then.
 */
#include "whatsapp/module/wa_dialogs_repository.h"

#include <QCoroTimer>
#include <algorithm>
#include <functional>

#include "core/chat_model/send_message_dto.h"
#include "core/errors.h"
#include "core/events/app_event.h"
#include "core/fire_and_forget.h"
#include "core/utils/dialog_title_search.h"
#include "features/drafts/drafts_repository.h"
#include "features/notifications/notification_filter_repository.h"
#include "features/participants/participants_repository.h"
#include "whatsapp/client/whatsapp_client.h"
#include "whatsapp/module/whatsapp_message_id.h"
#include "whatsapp/whatsapp_logging.h"

namespace lumra::whatsapp {

namespace {

constexpr auto kUnsupportedMessageType = "Unsupported message type";
constexpr auto kFailedToInsertCreatedDialog = "Failed to insert created dialog";

}  // namespace

WaDialogsRepository::WaDialogsRepository(core::AppEventsRepository& events,
                                         features::ChatSuggestionsRepository& chatSuggestions,
                                         WhatsappDialogServices services,
                                         features::DraftsRepository& drafts, QString cacheFolder,
                                         features::NotificationFilterRepository& notificationFilter,
                                         QSettings& preferences)
    : _events(events),
      _chatSuggestions(chatSuggestions),
      _services(std::move(services)),
      _drafts(drafts),
      _cacheFolder(std::move(cacheFolder)),
      _notificationFilter(notificationFilter),
      _preferences(preferences) {
  // The listener holds a bare this, so the destructor and dispose() cancel the subscription before
  // anything else.
  _eventSubscription =
      _services.client.eventsStream().listen([this](const WhatsappEvent& event) { apply(event); });
}

WaDialogsRepository::~WaDialogsRepository() {
  // Events and mute changes are cut off first, so that none reaches a dialog that is being
  // disposed.
  _eventSubscription.cancel();
  _muteLinks.clear();
  for (const auto& [id, dialog] : _dialogsById) dialog->dispose();
}

// Made on first use, then shared by the message lists of the chats. It is not replaced once made,
// so the reference stays good as long as the repository.
WaMediaCacheRepository& WaDialogsRepository::mediaCache() {
  if (!_mediaCache)
    _mediaCache = std::make_unique<WaMediaCacheRepository>(
        _services.client, _cacheFolder + QStringLiteral("/media"), _preferences);
  return *_mediaCache;
}

// Looks up by the serialized id, the key addToMap stores under; null means the chat is not known.
// The shared pointer keeps the entity alive for a caller that waits, even if the chat is removed
// meanwhile.
std::shared_ptr<WhatsappDialogEntity> WaDialogsRepository::getCachedDialogById(
    const WhatsappWid& wid) const {
  const auto it = _dialogsById.find(wid.nativeValue().serialized);
  return it == _dialogsById.end() ? nullptr : it->second;
}

void WaDialogsRepository::apply(const WhatsappEvent& event) {
  const auto dialogOf = [this](const WidModel& chatId) {
    return getCachedDialogById(toObjectId(chatId));
  };
  if (const auto* e = std::get_if<ChatTimestampChangedEvent>(&event)) {
    if (auto dialog = dialogOf(e->payload.id)) dialog->onTimestampChanged(e->payload.value);
  } else if (const auto* e = std::get_if<LastMessageChangedEvent>(&event)) {
    applyLastMessage(e->payload.id, e->payload.value);
  } else if (const auto* e = std::get_if<ChatUnreadCountEvent>(&event)) {
    if (auto dialog = dialogOf(e->payload.id)) {
      dialog->updateUnreadCount(static_cast<int>(e->payload.value));
      _events.sendEvent(core::UpdatedUnreadCount{});
    }
  } else if (const auto* e = std::get_if<ChatRemovedEvent>(&event)) {
    onChatRemoved(e->payload);
  } else if (const auto* e = std::get_if<ChatAddedEvent>(&event)) {
    // Null means the chat is in the map already, so it is brought up to date instead of being
    // listed twice.
    if (auto dialog = addToMap(e->payload)) {
      linkMute(dialog);
      auto listed = takeDialogs();
      listed.push_back(dialog);
      publishDialogs(std::move(listed));
    } else {
      core::fireAndForget(refresh(e->payload), "refreshing a WhatsApp chat");
    }
  } else if (const auto* e = std::get_if<MessageReactionEvent>(&event)) {
    if (auto dialog = dialogOf(e->payload.chatId))
      dialog->messagesState().onMessageReaction(e->payload);
  } else if (const auto* e = std::get_if<MessageRevokedMeEvent>(&event)) {
    onRevoked(e->payload);
  } else if (const auto* e = std::get_if<MessageRevokedEveryoneEvent>(&event)) {
    onRevoked(e->payload);
  } else if (const auto* e = std::get_if<MessageEditEvent>(&event)) {
    const auto chatId = e->payload.message.chatId();
    if (auto dialog = chatId ? dialogOf(*chatId) : nullptr) {
      // An edit concerns two places: the row in the message list and the last message of the
      // dialog.
      dialog->messagesState().onMessageEdit(e->payload);
      dialog->onLastMessageEdited(e->payload);
    }
  } else if (const auto* e = std::get_if<NewMessageEvent>(&event)) {
    onNewMessage(e->payload);
  } else if (std::holds_alternative<LogoutEvent>(event)) {
    onLogout();
  } else if (std::holds_alternative<ReadyEvent>(event)) {
    // The page reports ready again after every reconnect; one sync per run of reports.
    if (!_lastEvent || !std::holds_alternative<ReadyEvent>(*_lastEvent))
      core::fireAndForget(sync(), "syncing the WhatsApp chats");
  }
  // Set after the branches, because the ready case compares with the event before it. For ready,
  // ready, new message, ready, a sync starts at the first and at the last.
  _lastEvent = event;
}

void WaDialogsRepository::applyLastMessage(const WidModel& chatId,
                                           std::optional<MessageModel> message) {
  if (auto dialog = getCachedDialogById(toObjectId(chatId)))
    dialog->onLastMessageChanged(std::move(message));
}

void WaDialogsRepository::onChatRemoved(const WidModel& chatId) {
  const auto id = toObjectId(chatId);
  if (const auto it = _dialogsById.find(chatId.serialized); it != _dialogsById.end()) {
    // The mute link goes before the entity, so that no setting change is sent for a chat that is
    // gone.
    _muteLinks.erase(chatId.serialized);
    it->second->dispose();
    _dialogsById.erase(it);
  }
  auto listed = takeDialogs();
  // Done by id, and even when the map had no such chat.
  std::erase_if(listed, [&](const auto& dialog) { return dialog->id() == id; });
  publishDialogs(std::move(listed));
}

void WaDialogsRepository::onRevoked(const MessageModel& message) {
  const auto chatId = message.chatId();
  if (!chatId) return;
  auto dialog = getCachedDialogById(toObjectId(*chatId));
  if (!dialog) return;
  // The row goes at once. The revoked message may also have been the chat's last one, and what
  // stands last now is not known here, so the client is asked.
  dialog->messagesState().onMessageRevoked(message);
  core::fireAndForget(takeLastMessageOf(*chatId), "reading a WhatsApp chat's last message");
}

QCoro::Task<> WaDialogsRepository::takeLastMessageOf(WidModel chatId) {
  const std::weak_ptr<const bool> alive = _alive;
  std::optional<ChatModel> chat;
  try {
    chat = co_await _services.client.getChatById(chatId.serialized);
  } catch (const std::exception& error) {
    qCDebug(lcWhatsappModule) << "no last message for" << chatId.serialized << error.what();
    co_return;
  }
  // A failed request has returned above, so chat is filled here. A chat without a last message
  // leaves the dialog as it is. The dialog is looked up again by applyLastMessage, since it may
  // have been removed during the wait.
  if (alive.expired() || !chat->lastMessage) co_return;
  applyLastMessage(chatId, chat->lastMessage);
}

void WaDialogsRepository::onNewMessage(const MessageModel& message) {
  const auto chatId = message.chatId();
  if (!chatId) return;
  // The last message is set before the row is added. The notification comes at the end and needs a
  // chat id but no known dialog, so a message of a chat not in the map is still announced.
  applyLastMessage(*chatId, message);
  if (auto dialog = getCachedDialogById(toObjectId(*chatId)))
    dialog->messagesState().onNewMessage(message);
  if (auto data = newMessageDataOf(message)) notifyNewMessage(*data);
}

std::optional<core::NewMessageData> WaDialogsRepository::newMessageDataOf(
    const MessageModel& message) const {
  const auto chatId = message.chatId();
  if (!chatId) return std::nullopt;
  std::optional<QString> senderName;
  if (const auto author = message.author()) {
    // The name is found without waiting: from the author to a person id, then from the id to the
    // directory's entry. Either may be missing; senderName then stays empty and the rest of the
    // data is still returned.
    const auto personId =
        _services.people.getParticipantIdByMessengerParticipantId(toObjectId(*author));
    if (personId) {
      if (const auto& person = _services.people.participants()[*personId].value())
        senderName = person->displayName;
    }
  }
  return core::NewMessageData{.messageId = toObjectId(message.id),
                              .dialogId = toObjectId(*chatId),
                              .senderName = std::move(senderName),
                              .isOutgoing = message.id.fromMe,
                              .text = message.body()};
}

void WaDialogsRepository::onLogout() {
  // Emptied before the entities are disposed, so that the published list does not hold disposed
  // dialogs.
  publishDialogs({});
  // The entities go too: nothing lists them any more, and their listeners would stay attached.
  disposeAll();
}

void WaDialogsRepository::disposeAll() {
  _muteLinks.clear();
  for (const auto& [id, dialog] : _dialogsById) dialog->dispose();
  _dialogsById.clear();
}

// Whatever is not a group becomes a user dialog. Draft and notification settings are looked up by
// the object id, while the map is keyed by the serialized string.
WaDialogsRepository::EntityPtr WaDialogsRepository::makeDialog(const ChatModel& chat) {
  const auto id = toObjectId(chat.id);
  auto messages = std::make_unique<WaChatMessagesState>(
      chat.id, _chatSuggestions, _services.client,
      chat.isGroup() ? core::DialogType::group : core::DialogType::user, mediaCache(),
      _services.people);
  return WhatsappDialogEntity::fromChat(chat, _services, _drafts.drafts()[id], std::move(messages),
                                        _notificationFilter.settings()[id]);
}

WaDialogsRepository::EntityPtr WaDialogsRepository::addToMap(const ChatModel& chat) {
  // Tested before makeDialog, so no second entity is built for a known chat.
  if (_dialogsById.contains(chat.id.serialized)) return nullptr;
  auto dialog = makeDialog(chat);
  _dialogsById.emplace(chat.id.serialized, dialog);
  return dialog;
}

// Takes the chat by value because the coroutine may outlive the event it came from. The local
// dialog pointer holds the entity over the wait, and no member is used afterwards, so _alive is
// not tested. A failed load is logged here, so that sync goes on with its other chats.
QCoro::Task<> WaDialogsRepository::refresh(ChatModel chat) {
  auto dialog = getCachedDialogById(toObjectId(chat.id));
  if (!dialog) co_return;
  dialog->onLastMessageChanged(chat.lastMessage);
  try {
    co_await dialog->messagesState().loadNewerMessages();
  } catch (const std::exception& error) {
    qCWarning(lcWhatsappModule) << "newer messages of" << chat.id.serialized
                                << "not loaded:" << error.what();
  }
}

void WaDialogsRepository::linkMute(const EntityPtr& dialog) {
  _notificationFilter.updateNotificationSettingsByNewDialog(*dialog);
  const auto chatId = dialog->id().as<WhatsappWid>().nativeValue();
  // Listening starts after the dialog's own mute was stored, so that is not sent back.
  _muteLinks[chatId.serialized] = _notificationFilter.settings()[dialog->id()].listen(
      [this, chatId](const std::optional<core::DialogNotificationSettings>& settings) {
        if (settings)
          core::fireAndForget(applyAppMute(chatId, *settings), "muting a WhatsApp chat");
      });
}

QCoro::Task<> WaDialogsRepository::applyAppMute(WidModel chatId,
                                                core::DialogNotificationSettings settings) {
  // The end time decides first: with mutedUntil set the chat is muted until then, even if muted is
  // false. Without it, muted alone mutes with no end time given, and neither of them lifts the
  // mute.
  if (settings.mutedUntil)
    co_await _services.client.muteChat(chatId.serialized, settings.mutedUntil);
  else if (settings.muted)
    co_await _services.client.muteChat(chatId.serialized);
  else
    co_await _services.client.unmuteChat(chatId.serialized);
}

QCoro::Task<> WaDialogsRepository::sync() {
  const std::weak_ptr<const bool> alive = _alive;
  _syncChatsProgress.set(0.0);
  auto fetching = _services.client.getChats();
  const auto chats = co_await std::move(fetching);
  if (alive.expired()) co_return;

  // For 4 chats the step is 0.25 and progress runs 0.25, 0.5, 0.75, 1.0; the clamp keeps rounding
  // from taking the sum above 1. The case of no chats avoids a division by zero.
  const double step = chats.empty() ? 1.0 : 1.0 / static_cast<double>(chats.size());
  double progress = 0.0;
  // The pass's new chats are listed together: one list change, not one per chat.
  std::vector<EntityPtr> added;
  std::vector<QCoro::Task<>> refreshes;
  for (const auto& chat : chats) {
    progress = std::clamp(progress + step, 0.0, 1.0);
    _syncChatsProgress.set(progress);
    try {
      if (auto dialog = addToMap(chat)) {
        linkMute(dialog);
        added.push_back(std::move(dialog));
      } else {
        // The refresh starts here, as QCoro tasks run at once, but is awaited after the new chats
        // are listed. Slow loads therefore do not hold up the list, and several can be under way
        // together.
        refreshes.push_back(refresh(chat));
      }
    } catch (const std::exception& error) {
      qCWarning(lcWhatsappModule) << "chat" << chat.id.serialized << "left out:" << error.what();
    }
  }
  if (!added.empty()) {
    auto listed = takeDialogs();
    // New chats go behind those already listed, in the order the client gave them.
    listed.insert(listed.end(), added.begin(), added.end());
    publishDialogs(std::move(listed));
  }
  for (auto& refreshing : refreshes) {
    co_await std::move(refreshing);
    // Tested after each wait, because the repository may go between two refreshes and the lines
    // below use its members.
    if (alive.expired()) co_return;
  }
  // Published again even when nothing was added, so that listeners hear of the refreshed dialogs.
  publishDialogs(takeDialogs());
  _syncChatsProgress.set(1.0);
}

QCoro::Task<> WaDialogsRepository::sendMessage(std::shared_ptr<const core::SendMessageDTO> dto) {
  // The cast gives null for another message type and for a null dto, and both end in the error
  // below.
  const auto text = std::dynamic_pointer_cast<const core::SendTextMessageDTO>(dto);
  if (!text) throw core::TypeError(kUnsupportedMessageType);
  const auto chatId = text->dialogId.as<WhatsappWid>().nativeValue().serialized;
  // An id that came with the message is used again, so a repeated send goes out under the same
  // one; otherwise a new id is made.
  const auto sendId =
      text->sendId ? WhatsappClient::sendIdOf(*text->sendId) : WhatsappClient::newSendId();
  if (text->replyToMessageId) {
    const auto quoted = text->replyToMessageId->as<WhatsappMessageId>().nativeValue().serialized;
    co_await _services.client.sendReplyMessage(chatId, quoted, text->messageText, sendId);
  } else {
    co_await _services.client.sendMessage(chatId, text->messageText, std::nullopt, sendId);
  }
}

QCoro::Task<> WaDialogsRepository::markRead(core::UnifiedObjectId dialogId) {
  const std::weak_ptr<const bool> alive = _alive;
  const auto wid = dialogId.as<WhatsappWid>();
  // The client is told first: if that throws, the dialog keeps its unread count and no event is
  // sent.
  co_await _services.client.sendSeen(wid.nativeValue().serialized);
  if (alive.expired()) co_return;
  // Looked up after the wait, since the chat may have been removed during it.
  if (auto dialog = getCachedDialogById(wid)) {
    dialog->updateUnreadCount(0);
    _events.sendEvent(core::UpdatedUnreadCount{});
  }
}

QCoro::Task<WaDialogsRepository::DialogList> WaDialogsRepository::searchDialogs(QString query) {
  // Searches the published list as it stands and asks the client nothing.
  co_return core::searchDialogsByTitle(*dialogs().value(), query, kMinSearchScore);
}

QCoro::Task<std::shared_ptr<core::UnifiedDialogEntity>> WaDialogsRepository::getDialogById(
    core::UnifiedObjectId dialogId) {
  // An id of another kind gives null; the test comes before as<WhatsappWid>() is applied to it.
  if (!dialogId.is<WhatsappWid>()) co_return std::shared_ptr<core::UnifiedDialogEntity>();
  co_return getCachedDialogById(dialogId.as<WhatsappWid>());
}

QCoro::Task<core::UnifiedObjectId> WaDialogsRepository::insertCreatedDialog(WidModel wid) {
  const std::weak_ptr<const bool> alive = _alive;
  std::optional<ChatModel> chat;
  // With 20 looks and 500 ms between them there are 19 pauses, 9.5 seconds in all, plus the time
  // the requests take. The last failed look throws without pausing. The pause stands outside the
  // catch block because C++ allows no co_await in a handler.
  for (int attempt = 1; !chat; ++attempt) {
    try {
      chat = co_await _services.client.getChatById(wid.serialized);
    } catch (const std::exception& error) {
      qCDebug(lcWhatsappModule) << "created chat" << wid.serialized
                                << "not there yet:" << error.what();
    }
    if (chat) break;
    if (attempt == kInsertAttempts) throw core::StateError(kFailedToInsertCreatedDialog);
    co_await QCoro::sleepFor(kInsertRetryDelay);
    if (alive.expired()) throw core::StateError(kFailedToInsertCreatedDialog);
  }
  // A repository destroyed during the request gives the caller the same error as a chat that did
  // not appear.
  if (alive.expired()) throw core::StateError(kFailedToInsertCreatedDialog);
  // The page may have announced the chat meanwhile: it is listed once.
  auto dialog = addToMap(*chat);
  // Whoever added the chat also links its mute and lists it, so returning its id is enough.
  if (!dialog) co_return toObjectId(chat->id);
  linkMute(dialog);
  auto listed = takeDialogs();
  // Put first, whereas a chat announced by an event goes to the end.
  listed.insert(listed.begin(), dialog);
  publishDialogs(std::move(listed));
  co_return dialog->id();
}

void WaDialogsRepository::clearData() {
  _muteLinks.clear();
  // If a chat stayed in the map after the list was cleared, addToMap would refuse it at the next
  // sync, and it would be refreshed but not listed. The event subscription is left in place, so
  // later events still arrive.
  _dialogsById.clear();
  DialogsRepository::clearData();
}

void WaDialogsRepository::dispose() {
  // Events stop first, so none can add a chat while the state is taken down. Unlike clearData this
  // ends the subscription for good, and a later ready report starts no sync.
  _eventSubscription.cancel();
  _muteLinks.clear();
  _dialogsById.clear();
  DialogsRepository::dispose();
  _syncChatsProgress.dispose();
}

}  // namespace lumra::whatsapp
