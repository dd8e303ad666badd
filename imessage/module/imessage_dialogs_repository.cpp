/*
 * Keeps the iMessage dialogs and each chat's message list in step with the Messages data, and
 * carries out sends, replies, tapbacks and read marks. A sync reads the chats page by page, newest
 * first, and publishes each page at once; a detached task per chat then looks up its people and
 * creates or refreshes its message list. A send shows a temporary item in that list, calls the
 * client, and marks the item unsent on failure. Dialogs and lists sit in two maps keyed by chat
 * guid, and `_alive` tells a resumed coroutine whether the repository still exists.
 */
#include "imessage/module/imessage_dialogs_repository.h"

#include <algorithm>
#include <exception>
#include <functional>

#include "core/analytics/analytics_repository.h"
#include "core/chat_module/messenger_participants_repository.h"
#include "core/clock_waits.h"
#include "core/errors.h"
#include "core/events/app_event.h"
#include "core/events/app_events_repository.h"
#include "core/fire_and_forget.h"
#include "core/logging/app_logger.h"
#include "core/require_alive.h"
#include "core/utils/dialog_title_search.h"
#include "features/drafts/drafts_repository.h"
#include "features/groups/group_dialog_info.h"
#include "features/groups/groups_repository.h"
#include "features/notifications/notification_filter_repository.h"
#include "features/participants/participants_repository.h"
#include "features/participants/personal_dialog_info.h"
#include "imessage/module/imessage_dialog_preview.h"
#include "imessage/module/sliced_release.h"
#include "imessage/module/trivane.h"
#include "imessage/utils/imessage_utils.h"
#include "platform/window/window_focus.h"

namespace lumra::imessage {

namespace {

constexpr auto kUnsupportedMessageType = "Unsupported message type";
constexpr auto kMessageNotFound = "message not found";
constexpr auto kUnsentMessageNotFound = "unsent message not found";

// This guid is the key of both `_dialogsById` and `_messagesStates`.
QString guidOf(const core::UnifiedObjectId& id) {
  return id.as<IMessageObjectId>().nativeValue();
}

// The newest of the message's dates, in the order Messages fills them.
QDateTime dialogDate(const MessageModel& message) {
  // The first date that is set is taken, without comparing them; a message with none counts as of
  // now.
  for (const auto* date : {&message.date, &message.dateDelivered, &message.dateRead,
                           &message.dateEdited, &message.datePlayed, &message.dateRetracted})
    if (*date) return **date;
  return QDateTime::currentDateTime();
}

std::optional<core::UnifiedObjectId> lastMessageIdOf(const core::UnifiedDialogEntity& dialog) {
  if (!dialog.lastMessagePreview()) return std::nullopt;
  return dialog.lastMessagePreview()->messageId();
}

}  // namespace

// `participants` may be null: no people are looked up then, a personal dialog keeps its address as
// title, and a group's record is asked for with an empty name.
IMessageDialogsRepository::IMessageDialogsRepository(
    Trivane& client, core::MessengerParticipantsRepository* participants,
    IMessageDialogsServices services)
    : _client(client), _participants(participants), _services(services) {}

IMessageDialogsRepository::~IMessageDialogsRepository() {
  // Thousands of chats freed at once would hold the GUI thread for frames: each chat's list and
  // dialog go together in a later turn. The lists live by this repository's liveness: all are
  // cut at once from it and from the client, which goes before they do.
  _alive.reset();
  struct Chats {
    MessagesStates states;
    DialogsById dialogs;
  };
  // Shared, so that copying the closure below does not copy the maps.
  auto chats = std::make_shared<Chats>(std::move(_messagesStates), std::move(_dialogsById));
  SlicedRelease::start(
      [chats = std::move(chats)] {
        // One step frees one chat. Chats with a message list go first, each with its dialog;
        // dialogs that never got a list follow. Three chats with lists and one bare dialog take
        // four steps.
        if (const auto state = chats->states.begin(); state != chats->states.end()) {
          // The dialog goes first because its key is read from the list's map entry, which the
          // next line destroys.
          chats->dialogs.erase(state->first);
          chats->states.erase(state);
        } else if (!chats->dialogs.empty()) {
          chats->dialogs.erase(chats->dialogs.begin());
        }
        // True as long as a chat is left to free.
        return !chats->states.empty() || !chats->dialogs.empty();
      },
      kChatsFreedPerTurn, kReleaseTurnBudget);
}

// Null until the chat's binding has created its list, so callers must allow for that. The pointer
// is borrowed from the map: look it up again after a suspension instead of keeping it.
IMessageChatMessagesState* IMessageDialogsRepository::messagesState(
    const core::UnifiedObjectId& dialogId) const {
  const auto it = _messagesStates.find(guidOf(dialogId));
  return it == _messagesStates.end() ? nullptr : it->second.get();
}

// Runs do not overlap. A call during a run only asks for a rerun and is answered when the current
// run ends. If B and C call while A's run is going, one rerun serves both: B and C return after
// the first run, A after the second. A failed read does not reach the caller; it shows in the log
// and in `syncStatus()`.
QCoro::Task<> IMessageDialogsRepository::sync() {
  if (_runningSync) {
    _rerun = true;
    auto running = _runningSync->wait();
    co_await running;
    co_return;
  }
  const std::weak_ptr<const bool> alive = _alive;
  // The first caller is answered once the reruns its run owed have ended.
  do {
    // Cleared before the run starts, so a request made during the run still counts when the loop
    // condition is checked.
    _rerun = false;
    core::Completer<> running;
    _runningSync = running;
    syncStatus().set(core::DialogsSyncStatus::inProgress);
    std::exception_ptr failure;
    try {
      auto paging = syncDialogs();
      co_await std::move(paging);
    } catch (...) {
      failure = std::current_exception();
    }
    // The repository is gone, so no member may be touched. The local `running` shares its state
    // with the completer the waiters hold, and completing it lets them go on.
    if (alive.expired()) {
      running.complete();
      co_return;
    }
    if (failure) _services.logger.e(QStringLiteral("error syncing dialogs"), failure);
    syncStatus().set(failure ? core::DialogsSyncStatus::error : core::DialogsSyncStatus::done);
    // Emptied before the waiters are released, so that code looking at it afterwards does not find
    // a finished run to wait for.
    _runningSync.reset();
    running.complete();
  } while (_rerun);
}

// Reads pages, newest last message first, until a chat turns up whose last message is already
// known: what follows it is older and was listed by an earlier run. With A, B, C, D listed and a
// new message in C, the page reads C, A, B, D. The old C is taken out, A is unchanged and ends the
// loop, and the new C goes in at 0, giving C, A, B, D.
QCoro::Task<> IMessageDialogsRepository::syncDialogs() {
  const std::weak_ptr<const bool> alive = _alive;
  std::int64_t offset = 0;
  bool unreadChanged = false;
  bool more = true;
  while (more) {
    auto reading = _client.getChats({.globGuid = false,
                                     .withParticipants = false,
                                     .withAttachmentsInLastMessage = true,
                                     .withArchived = true,
                                     .withLastMessage = true,
                                     .offset = offset,
                                     .limit = kPageSize,
                                     .orderBy = QStringLiteral("chat.ROWID"),
                                     .orderByLastMessageDate = true});
    const auto page = co_await std::move(reading);
    // Throws once the repository is gone, which ends the paging before a member is used; `sync()`
    // catches it and sees the same.
    core::requireAlive(alive, "IMessageDialogsRepository");
    std::vector<EntityPtr> converted;
    // Converting also starts the chat's binding. That happens even for a dialog the merge below
    // does not take over, so the message list of an unchanged chat still receives the fresh chat
    // data.
    for (const auto& chat : page.items)
      if (auto dialog = convertChatToDialog(chat)) converted.push_back(std::move(dialog));
    // Ends the loop behind the last page, and also on a page where no chat has a last message.
    if (converted.empty()) break;

    // From here to publishing there is no suspension, so no other coroutine can change the list
    // during the merge.
    auto listed = takeDialogs();
    std::vector<EntityPtr> added;
    for (auto& dialog : converted) {
      const auto guid = guidOf(dialog->id());
      if (const auto known = _dialogsById.find(guid); known != _dialogsById.end()) {
        if (lastMessageIdOf(*known->second) == lastMessageIdOf(*dialog)) {
          more = false;
          break;
        }
        // Removes the old entity by pointer. This works only while the map and the list hold the
        // same object, so a dialog put in one must be put in the other.
        std::erase(listed, known->second);
        if (known->second->unreadCount() != dialog->unreadCount()) unreadChanged = true;
      }
      _dialogsById[guid] = dialog;
      added.push_back(std::move(dialog));
    }
    // `offset` is both where the next page starts and where its dialogs go. If the first page put
    // in 50, the second is inserted at 50, right behind them. The minimum keeps the position
    // inside a list that is shorter by now.
    const auto at = std::min<std::size_t>(static_cast<std::size_t>(offset), listed.size());
    listed.insert(listed.begin() + static_cast<std::ptrdiff_t>(at), added.begin(), added.end());
    publishDialogs(std::move(listed));
    offset += static_cast<std::int64_t>(added.size());
  }
  // One event for the whole run, not one per page; a run that fails part way sends none.
  if (unreadChanged) _services.events.sendEvent(core::UpdatedUnreadCount{});
}

IMessageDialogsRepository::EntityPtr IMessageDialogsRepository::convertChatToDialog(
    const ChatModel& chat) {
  // Null drops the chat from the page. `toUnifiedDialog` dereferences the last message, so this
  // check must come before it.
  if (!chat.lastMessage) return nullptr;
  // The row may listen before the group's record is loaded.
  if (chat.isGroup()) _services.groups.groups()[IMessageObjectId(chat.guid)];
  auto dialog = toUnifiedDialog(chat);
  // Not awaited: the dialog is listed at once under its address, and the names follow when the
  // lookups have answered.
  core::fireAndForget(updateDialogByAdditionalData(dialog, chat),
                      "binding an iMessage dialog's people");
  return dialog;
}

// Needs a chat with a last message. The title is only a first one, made from the chat's identifier
// or, without that, its guid; the binding replaces it once the people are known.
IMessageDialogsRepository::EntityPtr IMessageDialogsRepository::toUnifiedDialog(
    const ChatModel& chat) {
  const IMessageObjectId id(chat.guid);
  const bool group = chat.isGroup();
  const auto title = IMessageUtils::getAddressFromInput(chat.chatIdentifier.value_or(chat.guid));
  // A missing count stays missing and does not become 0.
  auto unread =
      chat.unreadCount ? std::optional<int>(static_cast<int>(*chat.unreadCount)) : std::nullopt;
  return std::make_shared<core::UnifiedDialogEntity>(
      core::DialogFields{
          .messengerId = core::MessengerId::imessage,
          .id = id,
          .dialogType = group ? core::DialogType::group : core::DialogType::user,
          .primaryInfo = std::make_shared<core::DefaultDialogPrimaryInfo>(title, group),
          .lastMessagePreview = toLastMessagePreview(*chat.lastMessage),
          .unreadCount = unread,
          .date = dialogDate(*chat.lastMessage)},
      _services.notificationFilter.settings()[id], &_services.drafts.drafts()[id]);
}

// Second half of the conversion: finds the people, gives the dialog its lasting title and only
// then creates or refreshes the message list. It runs detached, so both parameters are held by
// value.
QCoro::Task<> IMessageDialogsRepository::updateDialogByAdditionalData(EntityPtr dialog,
                                                                      ChatModel chat) {
  const std::weak_ptr<const bool> alive = _alive;
  const auto id = dialog->id();
  const bool group = chat.isGroup();
  std::vector<qint64> members;
  std::optional<qint64> person;
  // The participants go right after the dialogs when the module does, failing what they were
  // still answering; a binding whose dialogs are gone ends without a word.
  try {
    if (_participants && group) {
      auto listing = _participants->getParticipantIds(id, 0, kTitleParticipants);
      members = co_await std::move(listing);
    } else if (_participants) {
      auto finding = _participants->getParticipantIdForPersonalDialog(id);
      person = co_await std::move(finding);
    }
  } catch (...) {
    if (alive.expired()) co_return;
    // A lookup that fails while the repository lives ends the binding here, before the message
    // list is created or refreshed.
    throw;
  }
  if (alive.expired()) co_return;
  // When no person is found the dialog keeps the title made from its address.
  if (person)
    dialog->updatePrimaryInfo(
        std::make_shared<features::PersonalDialogInfo>(_services.people.participants()[*person]));
  if (!group) {
    syncChatMessagesState(dialog, chat);
    co_return;
  }

  // Members without a known person are left out: with Ann and Ben known and a third unknown, the
  // name offered for the group is "Ann, Ben".
  QStringList names;
  for (const qint64 member : members)
    if (const auto& person = _services.people.participants().value(member))
      names << person->displayName;
  auto& groups = _services.groups;
  auto getting = groups.getGroup(id, names.join(QStringLiteral(", ")));
  co_await std::move(getting);
  if (alive.expired()) co_return;
  // Read before the info is replaced, so that the title shown so far can be handed to the new one.
  const auto title = dialog->primaryInfo() ? dialog->primaryInfo()->title() : std::nullopt;
  dialog->updatePrimaryInfo(
      std::make_shared<features::GroupDialogInfo>(groups.groups()[id], title));
  // Only now: a rename the list reads at once must find the record named after the members.
  syncChatMessagesState(dialog, chat);
}

void IMessageDialogsRepository::syncChatMessagesState(const EntityPtr& dialog,
                                                      const ChatModel& chat) {
  // Inserts an empty entry for a new chat, which is filled right below with no suspension between,
  // so lookups do not meet a null list.
  auto& state = _messagesStates[chat.guid];
  if (!state) {
    const IMessageObjectId id(chat.guid);
    // The callbacks hold a bare `this`. During the sliced release a list can outlive the
    // repository, so it is given `_alive` to go by.
    state = std::make_shared<IMessageChatMessagesState>(
        chat, _services.chatSuggestions, _client, _services.logger,
        [this, id](QString name, QDateTime date) {
          core::fireAndForget(onGroupNativeNameChanged(id, std::move(name), std::move(date)),
                              "storing an iMessage group's name");
        },
        [this](std::vector<core::NewMessageData> messages) { onNewMessages(messages); },
        _services.people, _alive);
    return;
  }
  // The list reads again only if it has been initialized and its last message differs from the
  // dialog's. After a send that already synced the list, the two agree and no read is made. The
  // chat data is refreshed either way.
  const auto newest = lastMessageIdOf(*dialog);
  const std::optional<core::UnifiedObjectId> listed =
      state->lastMessageId() ? std::optional<core::UnifiedObjectId>(*state->lastMessageId())
                             : std::nullopt;
  if (state->isInitialized() && listed != newest)
    core::fireAndForget(catchUp(*state), "syncing an iMessage chat's messages");
  state->updateChat(chat);
}

QCoro::Task<> IMessageDialogsRepository::catchUp(IMessageChatMessagesState& state) {
  const std::weak_ptr<const bool> alive = _alive;
  // A failure is dropped only when the repository is gone; others go on to the caller, which runs
  // this detached.
  try {
    auto syncing = state.syncMessages();
    co_await std::move(syncing);
  } catch (...) {
    // The lists go with the repository, failing the reads they were making.
    if (alive.expired()) co_return;
    throw;
  }
}

void IMessageDialogsRepository::onNewMessages(const std::vector<core::NewMessageData>& messages) {
  for (const auto& message : messages) notifyNewMessage(message);
}

// Stores a rename seen in a chat unless the record holds one as new. With a stored time of 10:05,
// a rename dated 10:00 or 10:05 is ignored and one dated 10:06 is stored, so seeing the same
// rename twice changes nothing.
QCoro::Task<> IMessageDialogsRepository::onGroupNativeNameChanged(IMessageObjectId dialogId,
                                                                  QString name, QDateTime date) {
  const auto known = _dialogsById.find(dialogId.nativeValue());
  std::optional<QString> title;
  if (known != _dialogsById.end() && known->second->primaryInfo())
    title = known->second->primaryInfo()->title();
  // What follows the suspension uses this local and the parameters, not members of the repository.
  auto& groups = _services.groups;
  auto getting = groups.getGroup(dialogId, title.value_or(QString()));
  const auto group = co_await std::move(getting);
  if (group.nativeNameTime && *group.nativeNameTime >= date) co_return;
  auto storing = groups.setGroupNativeName(group.id, std::move(name), std::move(date));
  co_await std::move(storing);
}

QCoro::Task<> IMessageDialogsRepository::sendMessage(
    std::shared_ptr<const core::SendMessageDTO> dto) {
  const auto text = std::dynamic_pointer_cast<const core::SendTextMessageDTO>(dto);
  // Thrown before an item is shown or a call made, so an unsupported message leaves no trace in
  // the chat.
  if (!text) throw core::TypeError(kUnsupportedMessageType);
  if (text->replyToMessageId) {
    auto replying =
        sendReplyTextMessage(text->dialogId, text->messageText, *text->replyToMessageId);
    co_await std::move(replying);
  } else {
    auto sending = sendTextMessage(text->dialogId, text->messageText);
    co_await std::move(sending);
  }
}

QCoro::Task<> IMessageDialogsRepository::addSendingMessage(SendingMessage message) {
  auto* state = messagesState(message.dialogId);
  // Without a message list there is nowhere to show the item; the send itself still goes ahead.
  if (!state) co_return;
  auto adding = state->addSendingMessage(std::move(message.id), std::move(message.text),
                                         std::move(message.replyToMessage));
  co_await std::move(adding);
}

// Shows a temporary item, sends, then syncs the list so that the real message comes in. The caller
// gets the original failure, after the item has been marked unsent.
QCoro::Task<> IMessageDialogsRepository::sendTextMessage(core::UnifiedObjectId dialogId,
                                                         QString text) {
  const std::weak_ptr<const bool> alive = _alive;
  // Made here and not by the list, so that the failure path can name the item.
  const auto id = core::TemporaryObjectId::generate();
  std::exception_ptr failure;
  try {
    // An item whose row could not be stored is unsent, never sending with no send behind it.
    auto adding = addSendingMessage({id, dialogId.as<IMessageObjectId>(), text});
    co_await std::move(adding);
    core::requireAlive(alive, "IMessageDialogsRepository");
    auto sending = _client.sendMessage(guidOf(dialogId), text);
    co_await std::move(sending);
    core::requireAlive(alive, "IMessageDialogsRepository");
    if (auto* state = messagesState(dialogId)) {
      auto syncing = state->syncMessages();
      co_await std::move(syncing);
    }
  } catch (...) {
    // Kept for later because `co_await` is not allowed inside a handler. Failures of the adding,
    // the sending and the sync all end here; after a failed sync the text may be out already,
    // which `retryToSendMessage` checks before sending again.
    failure = std::current_exception();
  }
  if (!failure) co_return;
  if (!alive.expired()) {
    auto marking = markMessageAsUnsent(dialogId, id);
    co_await std::move(marking);
  }
  std::rethrow_exception(failure);
}

QCoro::Task<> IMessageDialogsRepository::sendReplyTextMessage(
    core::UnifiedObjectId dialogId, QString text, core::UnifiedObjectId replyToMessageId) {
  auto* state = messagesState(dialogId);
  const auto* replied =
      state ? loadedMessage(*state, replyToMessageId.as<IMessageObjectId>().nativeValue())
            : nullptr;
  if (!replied) throw core::StateError(kMessageNotFound);
  // Passes a copy of the message: `replied` points into the list, which can change while the reply
  // is under way.
  auto replying = replyTo(std::move(dialogId), std::move(text), *replied);
  co_await std::move(replying);
}

// Finds the message to quote, in this order: the replied message itself when it is in no thread,
// the thread's first message from the loaded list, the copy the reply carries, and last the
// replied message again.
MessageModel IMessageDialogsRepository::threadStartOf(const IMessageChatMessagesState* state,
                                                      const MessageModel& replied) const {
  if (!replied.threadOriginatorGuid) return replied;
  if (const auto* loaded = state ? loadedMessage(*state, *replied.threadOriginatorGuid) : nullptr)
    return *loaded;
  if (const auto& read = replied.threadOriginatorMessage.value) return *read;
  return replied;
}

// For a reply to R2 in a thread begun by M1, the client gets R2 as the message and M1 as the
// thread. Unlike `sendTextMessage`, this does not sync the list afterwards.
QCoro::Task<> IMessageDialogsRepository::replyTo(core::UnifiedObjectId dialogId, QString text,
                                                 MessageModel replied) {
  const std::weak_ptr<const bool> alive = _alive;
  // A reply inside a thread belongs to the thread's first message.
  const QString thread = replied.threadOriginatorGuid.value_or(replied.guid);
  const auto id = core::TemporaryObjectId::generate();
  std::exception_ptr failure;
  try {
    auto adding = addSendingMessage({id, dialogId.as<IMessageObjectId>(), text,
                                     threadStartOf(messagesState(dialogId), replied)});
    co_await std::move(adding);
    core::requireAlive(alive, "IMessageDialogsRepository");
    auto replying = _client.addReply(replied.guid, thread, text);
    co_await std::move(replying);
  } catch (...) {
    failure = std::current_exception();
  }
  // With the repository gone this throws in place of the failure caught above, as there is no item
  // left to mark.
  core::requireAlive(alive, "IMessageDialogsRepository");
  if (failure) {
    auto marking = markMessageAsUnsent(dialogId, id);
    co_await std::move(marking);
  }
  // Done after success and failure alike, which is why the rethrow waits until after it.
  _services.windowFocus.bringToFront();
  if (failure) std::rethrow_exception(failure);
}

QCoro::Task<> IMessageDialogsRepository::markMessageAsUnsent(core::UnifiedObjectId dialogId,
                                                             core::TemporaryObjectId id) {
  if (auto* state = messagesState(dialogId)) {
    auto marking = state->markMessageAsUnsent(std::move(id));
    co_await std::move(marking);
  }
}

QCoro::Task<> IMessageDialogsRepository::removeUnsentMessage(core::UnifiedObjectId dialogId,
                                                             core::TemporaryObjectId id) {
  if (auto* state = messagesState(dialogId)) {
    auto removing = state->removeUnsentMessage(std::move(id));
    co_await std::move(removing);
  }
}

// Asks whether the first try went out, removes the unsent item, then either syncs the list or
// sends anew. The order matters: if the lookup fails, the item is still there for another try, and
// since a new send adds an item under a new id, the old one must go first.
QCoro::Task<> IMessageDialogsRepository::retryToSendMessage(core::UnifiedObjectId dialogId,
                                                            core::TemporaryObjectId id) {
  const std::weak_ptr<const bool> alive = _alive;
  auto* state = messagesState(dialogId);
  // A copy, as the item leaves the list before the text is sent again; `quoted` refers into this
  // copy and so stays valid across the suspensions.
  std::optional<UnsentMessageChatItem> unsent;
  if (state)
    for (const auto& item : state->items())
      if (const auto* found = std::get_if<UnsentMessageChatItem>(&item); found && found->id == id)
        unsent = *found;
  if (!unsent) throw core::StateError(kUnsentMessageNotFound);
  const QString chatGuid = guidOf(dialogId);
  const auto& quoted = unsent->replyToMessage;
  // The first try may have gone out after all, unconfirmed or late: trying again would send a
  // copy.
  auto dating = firstTried(chatGuid, *unsent);
  const auto since = co_await std::move(dating);
  core::requireAlive(alive, "IMessageDialogsRepository");
  // The same choice of thread as in `replyTo`, so the search looks where the first try would have
  // gone.
  std::optional<QString> thread;
  if (quoted) thread = quoted->threadOriginatorGuid.value_or(quoted->guid);
  auto looking = _client.findSentMessage(chatGuid, unsent->text, thread, since);
  const bool sent = co_await std::move(looking);
  core::requireAlive(alive, "IMessageDialogsRepository");
  auto removing = removeUnsentMessage(dialogId, id);
  co_await std::move(removing);
  core::requireAlive(alive, "IMessageDialogsRepository");
  if (sent) {
    if (auto* shown = messagesState(dialogId)) {
      auto syncing = shown->syncMessages();
      co_await std::move(syncing);
    }
  } else if (!quoted) {
    auto sending = sendTextMessage(dialogId, unsent->text);
    co_await std::move(sending);
  } else {
    auto replying = replyTo(dialogId, unsent->text, *quoted);
    co_await std::move(replying);
  }
}

// The date in the stored row wins; the item's own date serves when no row has its id. Must run
// before the item is removed.
QCoro::Task<QDateTime> IMessageDialogsRepository::firstTried(QString chatGuid,
                                                             UnsentMessageChatItem unsent) {
  auto reading = _client.getTemporaryMessages(chatGuid);
  const auto stored = co_await std::move(reading);
  const auto row = std::ranges::find(stored, unsent.id, &TemporaryMessageModel::temporaryMessageId);
  co_return row == stored.end() ? unsent.date : row->date;
}

// Looks only through what the list has loaded. The result is borrowed from the list, so callers
// copy the message before they suspend.
const MessageModel* IMessageDialogsRepository::loadedMessage(const IMessageChatMessagesState& state,
                                                             const QString& guid) const {
  for (const auto& item : state.items())
    if (const auto* message = std::get_if<MessageChatItem>(&item);
        message && message->message && message->message->guid == guid)
      return message->message.get();
  return nullptr;
}

// Shows the tapback at once and then has the client place it. The temporary one is taken away
// after a delay whether that worked or not; only a success is counted in the analytics.
QCoro::Task<> IMessageDialogsRepository::toggleReaction(core::UnifiedObjectId dialogId,
                                                        core::UnifiedObjectId messageId,
                                                        MessageReactionType reaction) {
  const std::weak_ptr<const bool> alive = _alive;
  const QString chatGuid = guidOf(dialogId);
  const QString messageGuid = messageId.as<IMessageObjectId>().nativeValue();
  // Each tap's delayed removal carries its own token; without a message list there is none, and
  // nothing to remove.
  std::optional<std::uint64_t> token;
  if (auto* state = messagesState(dialogId))
    token = state->addTemporaryReaction(messageGuid, reaction);
  std::exception_ptr failure;
  try {
    auto placing = _client.performReaction(messageGuid, reaction);
    co_await std::move(placing);
  } catch (...) {
    failure = std::current_exception();
  }
  core::requireAlive(alive, "IMessageDialogsRepository");
  if (!failure) _services.analytics.reactionSentEvent(core::MessengerId::imessage);
  if (token)
    core::fireAndForget(removeTemporaryReactionLater(chatGuid, messageGuid, *token),
                        "removing a temporary tapback");
  if (failure) std::rethrow_exception(failure);
}

QCoro::Task<> IMessageDialogsRepository::removeTemporaryReactionLater(QString chatGuid,
                                                                      QString messageGuid,
                                                                      std::uint64_t token) {
  const std::weak_ptr<const bool> alive = _alive;
  auto lingering = core::sleepFor(_services.clock, kTemporaryReactionLinger);
  co_await std::move(lingering);
  // Returns quietly instead of throwing, as no caller waits for this. The list is looked up anew
  // by guid after the delay.
  if (alive.expired()) co_return;
  if (const auto state = _messagesStates.find(chatGuid); state != _messagesStates.end())
    state->second->removeTemporaryReaction(messageGuid, token);
}

QCoro::Task<> IMessageDialogsRepository::markRead(core::UnifiedObjectId dialogId) {
  const std::weak_ptr<const bool> alive = _alive;
  const QString guid = guidOf(dialogId);
  if (const auto known = _dialogsById.find(guid); known != _dialogsById.end()) {
    // Set before the client is called, so the count drops without waiting for it.
    known->second->updateUnreadCount(0);
  }
  auto marking = _client.markDone(guid);
  co_await std::move(marking);
  core::requireAlive(alive, "IMessageDialogsRepository");
  if (auto* state = messagesState(dialogId)) {
    // Works on a copy and hands it back through `updateChat`, so the list learns of the new time.
    auto chat = state->chat();
    chat.lastDoneMessageTimestamp = QDateTime::currentDateTime();
    state->updateChat(std::move(chat));
  }
}

QCoro::Task<IMessageDialogsRepository::DialogList> IMessageDialogsRepository::searchDialogs(
    QString query) {
  // Searches the dialogs published so far; it neither waits for a running sync nor asks the
  // client.
  co_return core::searchDialogsByTitle(*dialogs().value(), query, kMinSearchScore);
}

QCoro::Task<std::shared_ptr<core::UnifiedDialogEntity>> IMessageDialogsRepository::getDialogById(
    core::UnifiedObjectId dialogId) {
  const std::weak_ptr<const bool> alive = _alive;
  // Lets a running sync finish first, so a chat it is about to list can be found. Only the current
  // run is waited for, not a rerun it may owe.
  if (_runningSync) {
    auto running = _runningSync->wait();
    co_await running;
  }
  // A null answer stands both for a repository that is gone and for a dialog that is not listed.
  if (alive.expired()) co_return EntityPtr();
  for (const auto& dialog : *dialogs().value())
    if (dialog->id() == dialogId) co_return EntityPtr(dialog);
  co_return EntityPtr();
}

}  // namespace lumra::imessage
