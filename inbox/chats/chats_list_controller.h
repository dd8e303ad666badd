#pragma once

#include <QCoroTask>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>
#include <vector>

#include "core/async_lock.h"
#include "core/completer.h"
#include "core/observable.h"
#include "core/paging_controller.h"
#include "core/rate_limit.h"
#include "inbox/chats/dialog_order.h"

namespace lumra::inbox {

// What the list pages through: the compose chats, then the merged dialogs as the last merge
// sorted them.
struct ChatsListInputParams {
  DialogList dialogs;
  DialogList composeDialogs;

  ChatsListInputParams copyWith(std::optional<DialogList> newDialogs,
                                std::optional<DialogList> newComposeDialogs = std::nullopt) const {
    return {newDialogs ? std::move(*newDialogs) : dialogs,
            newComposeDialogs ? std::move(*newComposeDialogs) : composeDialogs};
  }
};

// The home screen's chat list: the merged dialogs filtered by the selected tab and the read
// filter, compose chats first, then newest first, handed out 20 rows a page. A change of the
// merged list is merged at once when no 100 ms window is open and once more 100 ms after the
// last change; a merge that would show the same dialogs in the same order changes nothing.
// GUI thread only.
class ChatsListController : public core::PagingController<std::optional<QString>, DialogPtr> {
 public:
  using DialogTest = std::function<bool(const core::UnifiedDialogEntity&)>;
  static constexpr int kPageSize = 20;
  static constexpr std::chrono::milliseconds kMergeWindow{100};

  ChatsListController(DialogTest isInSelectedSplitInbox, DialogTest matchesUnreadFilter);
  ~ChatsListController() override;

  void updateDialogs(DialogList dialogs);
  void updateComposeDialogs(DialogList composeDialogs);
  // Pages the list anew from the first page; completes once the list view has that page (or
  // learnt that there are no rows).
  QCoro::Task<> refresh();

  // One merge of the latest list now (the merge timers call it); waits for a running one.
  QCoro::Task<> _mergeDialogLists();

  const DialogList& filteredChats() const { return items(); }
  const ChatsListInputParams& input() const { return _input; }
  bool isComposeDialog(const core::UnifiedDialogEntity& dialog) const;

  void dispose() override;

 private:
  void _loadNextPage(const std::optional<QString>& pageKey);
  void startMerge();
  // A dialog that is not a compose chat: in the selected tab and through the read filter.
  bool _filterDialog(const core::UnifiedDialogEntity& dialog) const;
  bool firstPageLoaded() const;

  DialogTest _isInSelectedSplitInbox;
  DialogTest _matchesUnreadFilter;
  DialogList _pendingDialogs;
  ChatsListInputParams _input;
  DialogSortTimes _sortTimes;
  core::Debouncer _debouncer{kMergeWindow};
  core::Throttler _throttler{kMergeWindow};
  core::AsyncLock _lock;
  std::vector<core::Completer<bool>> _pendingRefreshes;
  std::shared_ptr<const bool> _alive = std::make_shared<const bool>(true);
};

}  // namespace lumra::inbox
