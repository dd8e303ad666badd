#pragma once

#include <QCoroTask>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "core/future_notifier.h"

namespace lumra::features {

// A list read once from storage and from then on edited in memory. Edits made while the read
// runs are kept and applied to its result, so a change written meanwhile is not lost until
// the next start; after a failed read the list has no data and edits change nothing.
// GUI thread only.
template <typename T>
class LoadedList {
 public:
  using List = std::vector<T>;
  using Edit = std::function<void(List&)>;
  using Reader = std::function<QCoro::Task<List>()>;

  LoadedList() = default;
  LoadedList(const LoadedList&) = delete;
  LoadedList& operator=(const LoadedList&) = delete;

  core::FutureNotifier<List>& notifier() { return _notifier; }

  // Starts the one read; its failure stays in the notifier's error.
  void load(Reader reader) {
    _reader = std::move(reader);
    run();
  }

  // Applies `edit` to a copy of the data and sets it, or keeps it for the read's result.
  // False when there is nothing to edit: the read failed (or was never started).
  bool edit(Edit edit) {
    if (const auto& data = _notifier.data()) {
      List next = *data;
      edit(next);
      _notifier.setData(std::move(next));
      return true;
    }
    if (!_notifier.isLoading() || _notifier.error()) return false;
    _pending.push_back(std::move(edit));
    return true;
  }

  void dispose() {
    _pending.clear();
    _notifier.dispose();
  }

 private:
  QCoro::Task<> run() {
    try {
      auto loading = _notifier.runFuture([this] { return readAndApplyPending(); });
      co_await std::move(loading);
    } catch (...) {
      // Kept in the notifier's error for whoever shows the list.
    }
  }

  QCoro::Task<List> readAndApplyPending() {
    const std::weak_ptr<const bool> alive = _alive;
    auto reading = _reader();
    List list = co_await std::move(reading);
    if (alive.expired()) co_return list;
    for (const auto& edit : _pending) edit(list);
    _pending.clear();
    co_return list;
  }

  core::FutureNotifier<List> _notifier;
  Reader _reader;
  std::vector<Edit> _pending;
  std::shared_ptr<const bool> _alive = std::make_shared<const bool>(true);
};

}  // namespace lumra::features
