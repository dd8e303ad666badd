/*
 * Keeps the known chats in a vector, with a hash from id to position, and rebuilds the set of
 * important ids after changes. Each messenger takes one path: wait for ready, load the stored
 * flags, then listen to the dialog list, whose changes reach onDialogsUpdate through a throttled
 * runner. Unseen chats are stored first and enter memory as the database answers them, while a
 * toggle changes memory first and the database second. The coroutines hold a weak pointer to
 * _alive and test it after a wait before they touch members, since the repository may be gone by
 * then.
 */
#include "features/split_inboxes/important_split_inbox_repository.h"

#include <unordered_map>

#include "core/errors.h"
#include "core/fire_and_forget.h"
#include "core/wait_for_value.h"

namespace lumra::features {

using core::MessengerId;

ImportantSplitInboxRepository::ImportantSplitInboxRepository(
    core::ChatModulesAggregator& aggregator, std::unique_ptr<ImportantSplitInboxSqliteDs> ds)
    : _aggregator(aggregator), _ds(std::move(ds)) {
  // Each messenger gets its own task, so one that never turns ready does not hold up the others.
  for (const MessengerId messengerId : _aggregator.getMessengerIdsFromActiveModules()) {
    core::fireAndForget(
        initListenersForMessenger(messengerId),
        "ImportantSplitInboxRepository: following " + core::storedForm(messengerId).toStdString());
  }
}

ImportantSplitInboxRepository::~ImportantSplitInboxRepository() = default;

QCoro::Task<> ImportantSplitInboxRepository::markDialogAsImportant(core::UnifiedObjectId dialogId) {
  return setImportance(std::move(dialogId), true);
}

QCoro::Task<> ImportantSplitInboxRepository::unmarkDialogAsImportant(
    core::UnifiedObjectId dialogId) {
  return setImportance(std::move(dialogId), false);
}

QCoro::Task<> ImportantSplitInboxRepository::setImportance(core::UnifiedObjectId dialogId,
                                                           bool important) {
  const std::weak_ptr<const bool> alive = _alive;
  // Outside the try on purpose: for an unknown chat this throws before anything is written, and
  // there is nothing to undo.
  const bool previous = updateDialogInfo(dialogId, important);
  try {
    // The data source gets a copy of the id, because the catch block still needs it. Example: a
    // flag goes from false to true and the write fails. If it is still true it returns to false;
    // if the user has unmarked the chat meanwhile, it is left alone.
    auto writing =
        important ? _ds->markDialogAsImportant(dialogId) : _ds->unmarkDialogAsImportant(dialogId);
    co_await std::move(writing);
  } catch (...) {
    // Show what the database holds, unless a later toggle has changed the flag since.
    if (!alive.expired() && _dialogsInfo[_indexById.value(dialogId)].isImportant == important)
      updateDialogInfo(dialogId, previous);
    throw;
  }
}

QCoro::Task<> ImportantSplitInboxRepository::initListenersForMessenger(MessengerId messengerId) {
  const std::weak_ptr<const bool> alive = _alive;
  auto* module = _aggregator.getModuleByMessengerId(messengerId);
  if (!module) co_return;
  try {
    auto ready = core::waitForValue(module->status(), core::ChatModuleStatus::ready);
    co_await std::move(ready);
  } catch (const core::StateError&) {
    co_return;  // the module was disposed before it got ready: nothing to follow
  }
  if (alive.expired()) co_return;

  // Should this fail, the messenger is not followed this run.
  auto reading = _ds->getDialogsInfo(messengerId);
  const std::vector<DialogImportantInfo> stored = co_await std::move(reading);
  if (alive.expired()) co_return;
  // Must come before followDialogs: onDialogsUpdate takes every id missing from _indexById for a
  // new chat and would send all the stored ones to the database again.
  addDialogsInfo(stored);

  // Looked up again because the earlier pointer may be out of date after the two waits.
  module = _aggregator.getModuleByMessengerId(messengerId);
  if (!module) co_return;
  // References into a std::map survive later insertions, so this one stays valid while other
  // messengers are added.
  Followed& followed = _followed[messengerId];
  // Has to exist before followDialogs runs, which uses the runner without a null check.
  followed.updates = std::make_unique<ThrottledRunner>(
      kDialogsUpdateWindow, [this, messengerId] { return onDialogsUpdate(messengerId); });
  // Every start of the module builds a new dialogs repository, in place before the module
  // turns ready: each ready status follows the one the module has then.
  followed.status = module->status().listen([this, messengerId](core::ChatModuleStatus status) {
    if (status == core::ChatModuleStatus::ready) followDialogs(messengerId);
  });
  // Covers the ready status that was already reached above. A repeated call does no harm, as
  // followDialogs cancels the earlier subscriptions first.
  followDialogs(messengerId);
}

void ImportantSplitInboxRepository::followDialogs(MessengerId messengerId) {
  Followed& followed = _followed[messengerId];
  // Both are cancelled before the lookup, so nothing keeps listening to an earlier repository even
  // when there is no current one.
  followed.dialogs.cancel();
  followed.synced.cancel();
  auto* module = _aggregator.getModuleByMessengerId(messengerId);
  auto* dialogs = module ? module->dialogsRepository() : nullptr;
  if (!dialogs) return;
  if (!syncedMessengerIds().contains(messengerId))
    markMessengerAsSyncedWhenDone(messengerId, *dialogs, followed);
  // The listener keeps a raw pointer to the runner. Followed declares the runner before the
  // subscriptions, so it is destroyed after them.
  auto* updates = followed.updates.get();
  followed.dialogs = dialogs->dialogs().listen([updates](const auto&) { updates->request(); });
  // Asks for one pass at once, so chats already in the list are found without waiting for its next
  // change.
  updates->request();
}

// A listener rather than a wait: a messenger whose first sync never ends leaves nothing
// suspended behind once this repository is gone.
void ImportantSplitInboxRepository::markMessengerAsSyncedWhenDone(
    MessengerId messengerId, core::DialogsRepository<core::UnifiedDialogEntity>& dialogs,
    Followed& followed) {
  // Updates the cached set as well as the preferences, so the next followDialogs sees the
  // messenger as synced and sets up no listener.
  const auto markSynced = [this, messengerId] {
    syncedMessengerIds().insert(messengerId);
    _ds->markMessengerAsSynced(messengerId);
  };
  if (dialogs.syncStatus().value() == core::DialogsSyncStatus::done) return markSynced();
  followed.synced = dialogs.syncStatus().listen(
      [this, messengerId, markSynced](core::DialogsSyncStatus status) {
        if (status != core::DialogsSyncStatus::done) return;
        _followed[messengerId].synced.cancel();
        markSynced();
      });
}

QCoro::Task<> ImportantSplitInboxRepository::onDialogsUpdate(MessengerId messengerId) {
  const std::weak_ptr<const bool> alive = _alive;
  auto* module = _aggregator.getModuleByMessengerId(messengerId);
  auto* repository = module ? module->dialogsRepository() : nullptr;
  if (!repository) co_return;
  const auto dialogs = repository->dialogs().value();

  // One record per new id, in the order first listed; a later entry of an id decides its type.
  std::vector<DialogImportantInfo> found;
  // Maps an id to its position in found. If the list gives A as a group, then B, then A as a user,
  // found holds A and B in that order, with A important.
  std::unordered_map<core::UnifiedObjectId, std::size_t> foundIndex;
  for (const auto& dialog : *dialogs) {
    if (_indexById.contains(dialog->id())) continue;
    const DialogImportantInfo info{dialog->id(), dialog->isUser()};
    if (const auto it = foundIndex.find(info.dialogId); it != foundIndex.end()) {
      found[it->second] = info;
    } else {
      foundIndex.emplace(info.dialogId, found.size());
      found.push_back(info);
    }
  }
  // Avoids an empty write and a needless publish; most list changes bring no new chat.
  if (found.empty()) co_return;

  auto storing = _ds->addDialogs(std::move(found));
  // The flags sent are only defaults: a chat that already has a row comes back with its stored
  // flag, and that one is kept.
  const std::vector<DialogImportantInfo> stored = co_await std::move(storing);
  if (!alive.expired()) addDialogsInfo(stored);
}

// Read from the preferences on first use and answered from memory afterwards. The reference lets
// markMessengerAsSyncedWhenDone insert into the cached set.
std::set<MessengerId>& ImportantSplitInboxRepository::syncedMessengerIds() {
  if (!_syncedMessengerIds) _syncedMessengerIds = _ds->getSyncedMessengerIds();
  return *_syncedMessengerIds;
}

void ImportantSplitInboxRepository::addDialogsInfo(const std::vector<DialogImportantInfo>& infos) {
  for (const auto& info : infos) {
    // An id may have become known while the database was working. Its flag in memory may have been
    // toggled since, so it is not overwritten.
    if (_indexById.contains(info.dialogId)) continue;
    // The size before the append is the new record's position: with two records present, the third
    // gets index 2. Records are never removed or reordered, which keeps the stored positions
    // valid.
    _indexById.insert(info.dialogId, _dialogsInfo.size());
    _dialogsInfo.push_back(info);
  }
  publish();
}

bool ImportantSplitInboxRepository::updateDialogInfo(const core::UnifiedObjectId& dialogId,
                                                     bool isImportant) {
  const auto it = _indexById.constFind(dialogId);
  if (it == _indexById.cend())
    throw core::NotFoundError("Dialog info not found for dialogId: " +
                              dialogId.value().toStdString());
  DialogImportantInfo& info = _dialogsInfo[it.value()];
  const bool previous = info.isImportant;
  info = info.copyWith(isImportant);
  publish();
  return previous;
}

// Goes through every known chat, so addDialogsInfo calls it once per batch. A set handed out
// earlier is not altered and can still be read by whoever holds it.
void ImportantSplitInboxRepository::publish() {
  auto ids = std::make_shared<DialogIds>();
  for (const auto& info : _dialogsInfo) {
    if (info.isImportant) ids->insert(info.dialogId);
  }
  _importantDialogIds.set(std::move(ids));
}

}  // namespace lumra::features
