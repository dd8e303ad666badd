/*
 * Answers from the repository's set of important ids whether a chat is important, and changes that
 * through the repository's asynchronous calls. No copy of the set is held here, so a change
 * reaches the chat list through the subscription, which exists between the init and dispose calls.
 */
#include "inbox/chats/important_split_inbox_chats_wm.h"

#include "core/logging/log_categories.h"

namespace lumra::inbox {

ImportantSplitInboxChatsWm::ImportantSplitInboxChatsWm(
    features::ImportantSplitInboxRepository& repository, core::AnalyticsRepository& analytics,
    std::function<void()> updateChats, std::function<void()> selectImportant)
    : _repository(repository),
      _analytics(analytics),
      _updateChats(std::move(updateChats)),
      _selectImportant(std::move(selectImportant)) {}

bool ImportantSplitInboxChatsWm::isDialogImportant(const core::UnifiedObjectId& dialogId) const {
  return _repository.importantDialogIds().value()->contains(dialogId);
}

QCoro::Task<> ImportantSplitInboxChatsWm::toggleImportant(
    std::shared_ptr<core::UnifiedDialogEntity> dialog) {
  // Taken before the wait: afterwards `this` may be gone, and only this local copy in the
  // coroutine can tell.
  const std::weak_ptr<const bool> alive = _alive;
  // Read once before the change, since afterwards the set may already give the opposite answer and
  // the wrong event would be recorded.
  const bool important = isDialogImportant(dialog->id());
  try {
    auto change = important ? _repository.unmarkDialogAsImportant(dialog->id())
                            : _repository.markDialogAsImportant(dialog->id());
    co_await std::move(change);
  } catch (const std::exception& error) {
    // Not awaiting this once recorded the event and switched to Important for a chat the store
    // refused ("Dialog info not found for dialogId: ").
    qCCritical(core::lcInbox) << "Changing whether a chat is important failed:" << error.what();
    co_return;
  }
  // From here on members are used, so a destroyed object ends the task; the change in the store
  // stands, without its event or the switch of tab.
  if (!alive.lock()) co_return;
  if (important) {
    _analytics.chatUnmarkedImportantEvent(dialog->messengerId());
    co_return;
  }
  _analytics.chatMarkedImportantEvent(dialog->messengerId());
  _selectImportant();
}

void ImportantSplitInboxChatsWm::initImportantSplitInboxWm() {
  _importantSubscription =
      _repository.importantDialogIds().listen([this](const auto&) { _updateChats(); });
}

void ImportantSplitInboxChatsWm::disposeImportantSplitInboxWm() {
  _importantSubscription.cancel();
}

}  // namespace lumra::inbox
