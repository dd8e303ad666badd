#pragma once

#include <QCoroTask>
#include <QHash>
#include <QSet>
#include <chrono>
#include <functional>
#include <optional>
#include <vector>

#include "core/aggregator/chat_modules_aggregator.h"
#include "core/analytics/analytics_repository.h"
#include "core/observable.h"
#include "core/rate_limit.h"
#include "core/update_notifier.h"
#include "features/split_inboxes/split_inboxes_repository.h"
#include "inbox/chats/chats_tab_filter.h"
#include "inbox/chats/dialog_order.h"
#include "inbox/command_bar/initial_command_data_repository.h"

namespace lumra::inbox {

// The tabs of the chat list: the tab set and its order, which tab is selected, which chats each
// tab admits (split-inbox memberships included), how many unread chats each holds, and a chat
// dragged over a split-inbox tab previewing that tab. GUI thread only.
class SplitInboxesChatsWm {
 public:
  using TabSet = std::vector<ChatsTabFilter>;
  using TabCounters = core::UpdateNotifier<ChatsTabFilter, int, ChatsTabFilterHash>;
  static constexpr std::chrono::milliseconds kCounterWindow{300};

  struct Hooks {
    std::function<bool(const core::UnifiedObjectId&)> isDialogImportant;
    // Pages the list anew; completes once the first page is shown.
    std::function<QCoro::Task<>()> refreshChats;
    std::function<void()> scrollToTop;
    std::function<void()> focusFirstIfChatSelected;
    InitialCommandDataRepository* initialCommandData = nullptr;
    core::AnalyticsRepository* analytics = nullptr;
  };

  SplitInboxesChatsWm(core::ChatModulesAggregator& aggregator,
                      features::SplitInboxesRepository& splitInboxes, Hooks hooks);

  core::ValueNotifier<ChatsTabFilter>& selectedFilterTab() { return _selectedFilterTab; }
  // The split inbox of the selected tab, when it is a split-inbox tab.
  std::optional<features::SplitInboxModel> selectedSplitInbox() const;
  // The tabs in their order: the ready messengers, Important, Individual, Groups, the split
  // inboxes. A new set on every change.
  core::ValueNotifier<TabSet>& chatsFilters() { return _chatsFilters; }
  TabCounters& tabCounters() { return _tabCounters; }
  // The chat being dragged over a tab, none outside such a drag.
  core::ValueNotifier<DialogPtr>& dialogDraggedOverTab() { return _dialogDraggedOverTab; }

  bool isInSelectedSplitInbox(const core::UnifiedDialogEntity& dialog) const;
  bool isInSplitInbox(const core::UnifiedDialogEntity& dialog, const ChatsTabFilter& tab) const;

  // Selects the tab, scrolls the list to its top, refreshes it and, when a chat is focused,
  // focuses the first row.
  QCoro::Task<> selectFilterTab(ChatsTabFilter filter);
  QCoro::Task<> selectDefaultFilter() { return selectFilterTab(ChatsTabFilterImportant{}); }
  // Tab and Shift+Tab: the next or previous tab of the set, wrapping around; from a tab that
  // has left the set, the first or the last.
  QCoro::Task<> openNextFilter();
  QCoro::Task<> openPreviousFilter();

  QCoro::Task<> addChatToSplitInbox(features::SplitInboxModel splitInbox, DialogPtr dialog);
  QCoro::Task<> removeChatFromSplitInbox(features::SplitInboxModel splitInbox, DialogPtr dialog);

  // A dragged chat hovers a split-inbox tab: unless that tab is selected, the selected tab is
  // remembered and the hovered one previewed.
  void onChatInSplitInboxTargetMoved(DialogPtr dialog, features::SplitInboxModel splitInbox);
  // The drag left the tab without a drop: back to the remembered tab.
  void onChatInSplitInboxTargetLeft();
  // A drop: the chat joins the split inbox, whose tab stays selected.
  void onChatDroppedOnSplitInbox(DialogPtr dialog, features::SplitInboxModel splitInbox);
  void clearTemporarySplitInbox();

  // Now when `force`, else at most once per 300 ms window (the first request of a window runs,
  // the others are dropped).
  void updateUnreadInSplitInboxCount(bool force = false);

  // Follows the memberships, the split-inbox list and the modules' states.
  void initSplitInboxesWm();
  void disposeSplitInboxesWm();

 private:
  void _onSplitInboxChatsChanged();
  void _onSplitInboxesChanged();
  void _onChatModuleStatusChanged();
  void _updateUnreadInSplitInboxCount();
  QCoro::Task<> selectByOffset(int offset);

  core::ChatModulesAggregator& _aggregator;
  features::SplitInboxesRepository& _splitInboxes;
  Hooks _hooks;
  core::ValueNotifier<ChatsTabFilter> _selectedFilterTab{ChatsTabFilterImportant{}};
  core::ValueNotifier<TabSet> _chatsFilters{
      TabSet{ChatsTabFilterImportant{}, ChatsTabFilterPersonal{}, ChatsTabFilterGroups{}}};
  // Dialog id (its text form) to the ids of the split inboxes that hold it.
  QHash<QString, QSet<qint64>> _memberships;
  TabCounters _tabCounters;
  // Trailing too: a recount dropped inside the window would leave the counters stale until
  // some other change.
  core::Throttler _counterThrottle{kCounterWindow, core::Throttler::Edge::trailing};
  // The tab selected before a drag hovered a split-inbox tab.
  std::optional<ChatsTabFilter> _tabBeforeHover;
  core::ValueNotifier<DialogPtr> _dialogDraggedOverTab;
  core::Subscription _membershipsSubscription;
  core::Subscription _membershipsCountSubscription;
  core::Subscription _allChatsCountSubscription;
  core::Subscription _splitInboxesSubscription;
  std::vector<core::Subscription> _moduleStatusSubscriptions;
  std::shared_ptr<const bool> _alive = std::make_shared<const bool>(true);
};

}  // namespace lumra::inbox
