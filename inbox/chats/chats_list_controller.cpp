/*
 * Keeps the rows of the chat list in step with its two sources, the compose chats and the merged
 * dialogs. New dialogs wait in _pendingDialogs until a merge sorts them into _input and replaces
 * the rows, while page requests append from _input after the last row shown. Merges and the reset
 * in refresh take the same lock, so neither changes the list in the middle of the other.
 */
#include "inbox/chats/chats_list_controller.h"

#include <QDateTime>
#include <QUuid>
#include <algorithm>

#include "core/fire_and_forget.h"

namespace lumra::inbox {

namespace {

// The loader ignores the key's value: having one means that more rows may follow.
std::optional<QString> newPageKey() {
  return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

bool sameIds(const DialogList& a, const DialogList& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](const DialogPtr& x, const DialogPtr& y) { return x->id() == y->id(); });
}

}  // namespace

ChatsListController::ChatsListController(DialogTest isInSelectedSplitInbox,
                                         DialogTest matchesUnreadFilter)
    : PagingController(std::nullopt),
      _isInSelectedSplitInbox(std::move(isInSelectedSplitInbox)),
      _matchesUnreadFilter(std::move(matchesUnreadFilter)) {
  setPageLoader([this](const std::optional<QString>& pageKey) { _loadNextPage(pageKey); });
}

// Called here because the base class destructor could no longer reach this override.
ChatsListController::~ChatsListController() {
  dispose();
}

// For changes at 0, 40 and 80 ms the throttler merges at 0 and the debouncer at 180, which picks
// up the last list.
void ChatsListController::updateDialogs(DialogList dialogs) {
  _pendingDialogs = std::move(dialogs);
  _debouncer.call([this] { startMerge(); });
  _throttler.call([this] { startMerge(); });
}

// Needs a refresh, since a merge compares only the rows that are not compose chats and could miss
// this change.
void ChatsListController::updateComposeDialogs(DialogList composeDialogs) {
  _input = _input.copyWith(std::nullopt, std::move(composeDialogs));
  core::fireAndForget(refresh(), "refreshing the chat list");
}

void ChatsListController::startMerge() {
  core::fireAndForget(_mergeDialogLists(), "merging the chat list");
}

// Compares objects, not ids, so pass the very dialog the list holds.
bool ChatsListController::isComposeDialog(const core::UnifiedDialogEntity& dialog) const {
  return std::any_of(_input.composeDialogs.begin(), _input.composeDialogs.end(),
                     [&](const DialogPtr& compose) { return compose.get() == &dialog; });
}

bool ChatsListController::_filterDialog(const core::UnifiedDialogEntity& dialog) const {
  return _isInSelectedSplitInbox(dialog) && _matchesUnreadFilter(dialog);
}

bool ChatsListController::firstPageLoaded() const {
  // Without rows, only a missing next key shows that the list is empty and not still to be loaded.
  return !isLoading() && (!items().empty() || !nextPageKey());
}

QCoro::Task<> ChatsListController::refresh() {
  core::Completer<bool> loaded;
  auto resetDone = std::make_shared<bool>(false);
  auto status = listen([this, resetDone, loaded]() mutable {
    if (*resetDone && firstPageLoaded()) loaded.complete(true);
  });
  // Listed before the first wait so that dispose can end this refresh at any later point.
  _pendingRefreshes.push_back(loaded);
  const std::weak_ptr<const bool> alive = _alive;
  {
    auto guard = co_await _lock.acquire();
    // The controller may have been destroyed during a wait, so `alive` is checked before members
    // are touched.
    if (alive.expired()) co_return;
    *resetDone = true;
    reset(std::nullopt);
  }
  co_await loaded.wait();
  if (alive.expired()) co_return;
  std::erase(_pendingRefreshes, loaded);
}

void ChatsListController::_loadNextPage(const std::optional<QString>&) {
  const auto& compose = _input.composeDialogs;
  const auto& dialogs = _input.dialogs;
  const std::size_t total = compose.size() + dialogs.size();
  const auto at = [&](std::size_t i) -> const DialogPtr& {
    return i < compose.size() ? compose[i] : dialogs[i - compose.size()];
  };

  // With 3 compose chats and 50 matching dialogs, the first page holds 3 + 17 rows; its last row
  // is at 19, so the next page starts at 20.
  std::size_t start = 0;
  if (!items().empty()) {
    const auto& lastId = items().back()->id();
    for (std::size_t i = 0; i < total; ++i) {
      if (at(i)->id() == lastId) {
        start = i + 1;
        break;
      }
    }
  }

  DialogList page;
  for (std::size_t i = start; i < total && page.size() < kPageSize; ++i) {
    if (i < compose.size() || _filterDialog(*at(i))) page.push_back(at(i));
  }
  // A short page still gets a next key; the end is learnt from a request that finds nothing. 25
  // rows come as 20, 5 and an empty last page.
  if (page.empty()) {
    appendLastPage({});
  } else {
    appendPage(std::move(page), newPageKey());
  }
}

QCoro::Task<> ChatsListController::_mergeDialogLists() {
  // Copied before the wait: a list that arrives meanwhile is left to the merge its own timer
  // starts.
  DialogList sorted = _pendingDialogs;
  const std::weak_ptr<const bool> alive = _alive;
  auto guard = co_await _lock.acquire();
  if (alive.expired() || isDisposed()) co_return;

  const qint64 now = QDateTime::currentMSecsSinceEpoch();
  // times[i] belongs to the dialog at i after sorting, newest first.
  const std::vector<qint64> times = sortDialogsByDate(sorted, now, _sortTimes);
  _input = _input.copyWith(std::move(sorted));

  DialogList shown;
  for (const auto& row : items()) {
    if (!isComposeDialog(*row)) shown.push_back(row);
  }

  DialogList rows = _input.composeDialogs;
  const auto& dialogs = _input.dialogs;
  if (shown.empty()) {
    for (const auto& dialog : dialogs) {
      if (_filterDialog(*dialog)) rows.push_back(dialog);
    }
  } else {
    // The rows shown keep their extent: dialogs that sort after the last one come with the
    // next page request.
    const qint64 boundary = _sortTimes.of(*shown.back(), now);
    DialogList kept;
    std::size_t i = 0;
    // Equal times count as inside. If the last row shown has time 500 and the dialogs have 900,
    // 700, 500 and 300, i stops at 3 and the last one is left for paging.
    for (; i < dialogs.size() && times[i] >= boundary; ++i) {
      if (_filterDialog(*dialogs[i])) kept.push_back(dialogs[i]);
    }
    if (sameIds(kept, shown)) {
      // A list that was complete gets a next page again when dialogs arrived after its end.
      const auto after = dialogs.begin() + std::ptrdiff_t(i);
      if (nextPageKey() || std::none_of(after, dialogs.end(), [this](const DialogPtr& dialog) {
            return _filterDialog(*dialog);
          }))
        co_return;
    }
    rows.insert(rows.end(), kept.begin(), kept.end());
  }
  replace(std::move(rows), newPageKey());
}

// The timers go first because their callbacks use this object. The waiting refreshes are moved out
// of the member before they complete, as a resumed refresh erases from it.
void ChatsListController::dispose() {
  if (isDisposed()) return;
  _debouncer.cancel();
  _throttler.cancel();
  PagingController::dispose();
  // Nobody will load the first page any more: let waiting refreshes end.
  for (auto& refresh : std::exchange(_pendingRefreshes, {})) refresh.complete(false);
}

}  // namespace lumra::inbox
