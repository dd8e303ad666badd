#pragma once

#include <functional>

#include "core/analytics/analytics_repository.h"
#include "core/dialogs/unified_dialog_entity.h"
#include "core/observable.h"
#include "features/split_inboxes/important_split_inbox_repository.h"

namespace lumra::inbox {

// Whether a chat is important, and marking it from the chat's menu. GUI thread only.
class ImportantSplitInboxChatsWm {
 public:
  // `updateChats` merges the list again; `selectImportant` selects the Important tab.
  ImportantSplitInboxChatsWm(features::ImportantSplitInboxRepository& repository,
                             core::AnalyticsRepository& analytics,
                             std::function<void()> updateChats,
                             std::function<void()> selectImportant);

  bool isDialogImportant(const core::UnifiedObjectId& dialogId) const;
  // Started without waiting: a failure goes to the uncaught-error handler.
  void toggleImportant(const core::UnifiedDialogEntity& dialog);

  void initImportantSplitInboxWm();
  void disposeImportantSplitInboxWm();

 private:
  features::ImportantSplitInboxRepository& _repository;
  core::AnalyticsRepository& _analytics;
  std::function<void()> _updateChats;
  std::function<void()> _selectImportant;
  core::Subscription _importantSubscription;
};

}  // namespace lumra::inbox
