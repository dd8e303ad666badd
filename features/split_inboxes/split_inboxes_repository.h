#pragma once

#include <QCoroTask>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "core/analytics/analytics_repository.h"
#include "core/dialogs/unified_dialog_entity.h"
#include "core/events/app_events_repository.h"
#include "core/future_notifier.h"
#include "features/split_inboxes/loaded_list.h"
#include "features/split_inboxes/split_inbox_model.h"
#include "features/split_inboxes/split_inbox_sqlite_ds.h"

namespace lumra::features {

// The user's split inboxes and their chats as two observable lists. Every change is written
// first, then mirrored in memory, then announced on the event bus and in analytics; a failed
// write changes nothing else. GUI thread only.
class SplitInboxesRepository {
 public:
  using SplitInboxes = std::vector<SplitInboxModel>;
  using SplitInboxChats = std::vector<SplitInboxChatModel>;
  using DialogPtr = std::shared_ptr<const core::UnifiedDialogEntity>;

  // Starts loading both lists at once.
  SplitInboxesRepository(core::AnalyticsRepository& analytics, core::AppEventsRepository& appEvents,
                         std::unique_ptr<SplitInboxSqliteDs> ds);
  ~SplitInboxesRepository();
  SplitInboxesRepository(const SplitInboxesRepository&) = delete;
  SplitInboxesRepository& operator=(const SplitInboxesRepository&) = delete;

  // Table order, new inboxes appended; no data until the first load has ended.
  core::FutureNotifier<SplitInboxes>& splitInboxes() { return _splitInboxes.notifier(); }
  // Table order, new memberships appended; memberships of deleted inboxes may stay.
  core::FutureNotifier<SplitInboxChats>& splitInboxChats() { return _splitInboxChats.notifier(); }

  // Focuses the new inbox's tab and clears the chat focus.
  QCoro::Task<SplitInboxModel> createSplitInbox(QString name);
  QCoro::Task<> deleteSplitInbox(SplitInboxModel inbox);
  // Adding a chat that is already in the inbox writes nothing and still focuses both.
  QCoro::Task<SplitInboxChatModel> addChatToSplitInbox(SplitInboxModel inbox, DialogPtr dialog);
  // The chat stays in every other inbox that holds it.
  QCoro::Task<> removeChatFromSplitInbox(SplitInboxModel inbox, DialogPtr dialog);

  void dispose();

 private:
  std::unique_ptr<SplitInboxSqliteDs> _ds;
  core::AnalyticsRepository& _analytics;
  core::AppEventsRepository& _appEvents;
  LoadedList<SplitInboxModel> _splitInboxes;
  LoadedList<SplitInboxChatModel> _splitInboxChats;
  // Operations stop after their write when the repository went away meanwhile.
  std::shared_ptr<const bool> _alive = std::make_shared<const bool>(true);
};

}  // namespace lumra::features
