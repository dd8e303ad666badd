/*
 * Keeps two observable lists, the split inboxes and the chats in them, in step with the data
 * source that stores both. Each operation starts its write, awaits it, checks through a weak
 * pointer that the repository still exists, and only then touches members, edits a list and sends
 * events. Additions look for an equal entry before appending, and removals erase by equality and
 * stay silent when the edit is refused.
 */
#include "features/split_inboxes/split_inboxes_repository.h"

#include <algorithm>

namespace lumra::features {

SplitInboxesRepository::SplitInboxesRepository(core::AnalyticsRepository& analytics,
                                               core::AppEventsRepository& appEvents,
                                               std::unique_ptr<SplitInboxSqliteDs> ds)
    : _ds(std::move(ds)), _analytics(analytics), _appEvents(appEvents) {
  // The loaders keep this bare pointer. `_ds` is declared before both lists, so on destruction the
  // lists go first and the source last.
  auto* source = _ds.get();
  _splitInboxes.load([source] { return source->getSplitInboxes(); });
  _splitInboxChats.load([source] { return source->getSplitInboxChats(); });
}

SplitInboxesRepository::~SplitInboxesRepository() = default;

QCoro::Task<SplitInboxModel> SplitInboxesRepository::createSplitInbox(QString name) {
  // Copied before the await, because afterwards reading `_alive` could itself touch a destroyed
  // repository.
  const std::weak_ptr<const bool> alive = _alive;
  auto creating = _ds->createSplitInbox(std::move(name));
  SplitInboxModel inbox = co_await std::move(creating);
  // The write has ended by now, so the caller still gets its model, but without a list edit or
  // event.
  if (alive.expired()) co_return inbox;
  _splitInboxes.edit([inbox](SplitInboxes& inboxes) {
    if (std::find(inboxes.begin(), inboxes.end(), inbox) == inboxes.end())
      inboxes.push_back(inbox);
  });
  _appEvents.sendEvent(core::FocusSplitInbox(std::make_shared<const SplitInboxModel>(inbox)));
  _appEvents.sendEvent(core::UnfocusChat());
  _analytics.createdSplitInboxEvent();
  co_return inbox;
}

QCoro::Task<> SplitInboxesRepository::deleteSplitInbox(SplitInboxModel inbox) {
  const std::weak_ptr<const bool> alive = _alive;
  auto deleting = _ds->deleteSplitInbox(inbox.id);
  co_await std::move(deleting);
  if (alive.expired()) co_return;
  const bool edited =
      _splitInboxes.edit([inbox](SplitInboxes& inboxes) { std::erase(inboxes, inbox); });
  // When `edit` answers false, no unfocus event or analytics follow, though the delete itself has
  // been awaited.
  if (!edited) co_return;
  _appEvents.sendEvent(core::UnfocusSplitInbox());
  _analytics.deletedSplitInboxEvent();
}

QCoro::Task<SplitInboxChatModel> SplitInboxesRepository::addChatToSplitInbox(
    SplitInboxModel inbox, DialogPtr dialog) {
  const std::weak_ptr<const bool> alive = _alive;
  auto adding = _ds->addChatToSplitInbox(inbox.id, dialog->id());
  SplitInboxChatModel chat = co_await std::move(adding);
  if (alive.expired()) co_return chat;
  // The table holds a pair once; so does the list.
  _splitInboxChats.edit([chat](SplitInboxChats& chats) {
    if (std::find(chats.begin(), chats.end(), chat) == chats.end()) chats.push_back(chat);
  });
  _appEvents.sendEvent(core::FocusSplitInbox(std::make_shared<const SplitInboxModel>(inbox)));
  _appEvents.sendEvent(core::FocusChat(chat.chatId));
  _analytics.chatAddedToSplitInboxEvent(dialog->messengerId());
  co_return chat;
}

QCoro::Task<> SplitInboxesRepository::removeChatFromSplitInbox(SplitInboxModel inbox,
                                                               DialogPtr dialog) {
  const std::weak_ptr<const bool> alive = _alive;
  auto removing = _ds->removeChatFromSplitInbox(inbox.id, dialog->id());
  co_await std::move(removing);
  if (alive.expired()) co_return;
  // The delete returns no model, so the pair is rebuilt from both ids, chat first, to find the
  // entry by equality.
  const SplitInboxChatModel removed{dialog->id(), inbox.id};
  const bool edited =
      _splitInboxChats.edit([removed](SplitInboxChats& chats) { std::erase(chats, removed); });
  if (!edited) co_return;
  _appEvents.sendEvent(core::FocusSplitInbox(std::make_shared<const SplitInboxModel>(inbox)));
  _appEvents.sendEvent(core::UnfocusChat());
  _analytics.chatRemovedFromSplitInboxEvent(dialog->messengerId());
}

void SplitInboxesRepository::dispose() {
  _splitInboxes.dispose();
  _splitInboxChats.dispose();
}

}  // namespace lumra::features
