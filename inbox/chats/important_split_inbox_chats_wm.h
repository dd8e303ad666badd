#pragma once

#include <QCoroTask>
#include <functional>
#include <memory>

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
  // Unmarks an important chat (the tab stays) or marks another one and selects Important; the
  // event is recorded and the tab switched only once the store has it. A failure is logged
  // and changes nothing more.
  QCoro::Task<> toggleImportant(std::shared_ptr<core::UnifiedDialogEntity> dialog);

  void initImportantSplitInboxWm();
  void disposeImportantSplitInboxWm();

 private:
  features::ImportantSplitInboxRepository& _repository;
  core::AnalyticsRepository& _analytics;
  std::function<void()> _updateChats;
  std::function<void()> _selectImportant;
  core::Subscription _importantSubscription;
  std::shared_ptr<const bool> _alive = std::make_shared<const bool>(true);
};

}  // namespace lumra::inbox
