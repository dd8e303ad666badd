#pragma once

#include <QHash>
#include <QSet>
#include <chrono>
#include <functional>
#include <vector>

#include "core/aggregator/chat_modules_aggregator.h"
#include "core/observable.h"
#include "core/rate_limit.h"
#include "core/update_notifier.h"
#include "features/split_inboxes/split_inboxes_repository.h"
#include "inbox/chats/chats_tab_filter.h"
#include "inbox/chats/dialog_order.h"

namespace lumra::inbox {

// The tabs of the chat list: which tab is selected, which chats each tab admits (split-inbox
// memberships included) and how many unread chats each holds. GUI thread only.
class SplitInboxesChatsWm {
 public:
  using TabSet = std::vector<ChatsTabFilter>;
  using TabCounters = core::UpdateNotifier<ChatsTabFilter, int, ChatsTabFilterHash>;
  static constexpr std::chrono::milliseconds kCounterWindow{300};

  // `isDialogImportant` answers for the Important tab; `refreshChats` pages the list anew.
  SplitInboxesChatsWm(core::ChatModulesAggregator& aggregator,
                      features::SplitInboxesRepository& splitInboxes,
                      std::function<bool(const core::UnifiedObjectId&)> isDialogImportant,
                      std::function<void()> refreshChats);

  core::ValueNotifier<ChatsTabFilter>& selectedFilterTab() { return _selectedFilterTab; }
  // The tabs in their order; a new set on every change.
  core::ValueNotifier<TabSet>& chatsFilters() { return _chatsFilters; }
  TabCounters& tabCounters() { return _tabCounters; }

  bool isInSelectedSplitInbox(const core::UnifiedDialogEntity& dialog) const;
  bool isInSplitInbox(const core::UnifiedDialogEntity& dialog, const ChatsTabFilter& tab) const;

  // Now when `force`, else at most once per 300 ms window (the first request of a window runs,
  // the others are dropped).
  void updateUnreadInSplitInboxCount(bool force = false);

  // Follows the memberships (map and counters) and the merged list (counters).
  void initSplitInboxesWm();
  void disposeSplitInboxesWm();

 private:
  void _onSplitInboxChatsChanged();
  void _updateUnreadInSplitInboxCount();

  core::ChatModulesAggregator& _aggregator;
  features::SplitInboxesRepository& _splitInboxes;
  std::function<bool(const core::UnifiedObjectId&)> _isDialogImportant;
  std::function<void()> _refreshChats;
  core::ValueNotifier<ChatsTabFilter> _selectedFilterTab{ChatsTabFilterImportant{}};
  core::ValueNotifier<TabSet> _chatsFilters{
      TabSet{ChatsTabFilterImportant{}, ChatsTabFilterPersonal{}, ChatsTabFilterGroups{}}};
  // Dialog id (its text form) to the ids of the split inboxes that hold it.
  QHash<QString, QSet<qint64>> _memberships;
  TabCounters _tabCounters;
  core::Throttler _counterThrottle{kCounterWindow};
  core::Subscription _membershipsSubscription;
  core::Subscription _membershipsCountSubscription;
  core::Subscription _allChatsCountSubscription;
};

}  // namespace lumra::inbox
