/*
 * Keeps one dialog per stored compose chat and passes the set to the list through hooks. An id
 * change, the end of the initial load and a deletion rebuild everything in
 * _onComposeChatIdsChanged: old dialogs are disposed, new ones made, the list updated, then a
 * waiting focus retried. Coroutines hold a weak reference to _alive and touch members after an
 * await only while it still locks.
 */
#include "inbox/chats/compose_chats_wm.h"

#include "core/fire_and_forget.h"

namespace lumra::inbox {

ComposeChatsWm::ComposeChatsWm(ComposeChats* compose, Hooks hooks)
    : _compose(compose), _hooks(std::move(hooks)) {}

void ComposeChatsWm::initComposeChatsWm() {
  if (!_compose) return;
  _idsSubscription =
      _compose->composeChatIds().listen([this](const auto&) { _onComposeChatIdsChanged(); });
  // The object and the token are parameters because a coroutine copies those into its frame;
  // captures would stay in the lambda, which is gone once this function returns.
  auto load = [](ComposeChatsWm* self, std::weak_ptr<const bool> alive) -> QCoro::Task<> {
    auto update = self->_compose->updateComposeChats();
    co_await std::move(update);
    if (alive.lock()) self->_onComposeChatIdsChanged();
  };
  core::fireAndForget(load(this, _alive), "ComposeChatsWm.updateComposeChats");
}

void ComposeChatsWm::disposeComposeChatsWm() {
  _idsSubscription.cancel();
  disposeDialogs();
}

void ComposeChatsWm::disposeDialogs() {
  for (const auto& dialog : _dialogs) dialog->dispose();
  _dialogs.clear();
  _byComposeId.clear();
}

void ComposeChatsWm::_onComposeChatIdsChanged() {
  disposeDialogs();
  if (const auto& ids = _compose->composeChatIds().value()) {
    for (const qint64 id : *ids) {
      auto dialog = _compose->makeComposeDialog(id);
      _byComposeId[id] = dialog;
      _dialogs.push_back(std::move(dialog));
    }
  }
  if (_hooks.updateComposeDialogs) _hooks.updateComposeDialogs(_dialogs);
  onChatsListChanged();
}

void ComposeChatsWm::onChatsListChanged() {
  // The wait ends only when focusIfListed answers true: if the row for id 7 is still missing, 7
  // stays set and the next list change tries again.
  if (!_focusWhenListed || !_hooks.focusIfListed) return;
  const auto found = _byComposeId.find(*_focusWhenListed);
  if (found == _byComposeId.end()) return;
  if (_hooks.focusIfListed(found->second->id())) _focusWhenListed.reset();
}

QCoro::Task<> ComposeChatsWm::createComposeChat(std::vector<core::ParticipantEntity> participants) {
  if (!_compose) co_return;
  const std::weak_ptr<const bool> alive = _alive;
  auto create = _compose->createNewComposeChat(std::move(participants));
  const qint64 id = co_await std::move(create);
  if (!alive.lock()) co_return;
  // A fixed pause before focusing the first row focused another chat whenever the list took
  // longer to refresh; the new chat is focused once its row is there instead.
  _focusWhenListed = id;
  // The row may already have arrived during the await, so the focus is tried now as well.
  onChatsListChanged();
  if (_hooks.analytics) _hooks.analytics->newComposeChatEvent();
}

QCoro::Task<> ComposeChatsWm::deleteComposeChat(core::UnifiedObjectId dialogId) {
  if (!_compose) co_return;
  // The map is keyed by compose id, so finding a dialog id takes a scan; -1 means no match and
  // ends the call without deleting.
  qint64 composeId = -1;
  for (const auto& [id, dialog] : _byComposeId)
    if (dialog->id() == dialogId) composeId = id;
  if (composeId < 0) co_return;
  const std::weak_ptr<const bool> alive = _alive;
  auto remove = _compose->deleteComposeChat(composeId);
  co_await std::move(remove);
  if (!alive.lock()) co_return;
  _onComposeChatIdsChanged();
  if (_hooks.analytics) _hooks.analytics->composeChatDeletedEvent();
}

}  // namespace lumra::inbox
