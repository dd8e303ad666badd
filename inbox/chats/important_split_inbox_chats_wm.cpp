#include "inbox/chats/important_split_inbox_chats_wm.h"

#include "core/fire_and_forget.h"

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

void ImportantSplitInboxChatsWm::toggleImportant(const core::UnifiedDialogEntity& dialog) {
  if (isDialogImportant(dialog.id())) {
    core::fireAndForget(_repository.unmarkDialogAsImportant(dialog.id()),
                        "unmarking a chat as important");
    _analytics.chatUnmarkedImportantEvent(dialog.messengerId());
    return;
  }
  core::fireAndForget(_repository.markDialogAsImportant(dialog.id()),
                      "marking a chat as important");
  _analytics.chatMarkedImportantEvent(dialog.messengerId());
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
