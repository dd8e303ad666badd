#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "core/gui_thread.h"
#include "core/observable.h"

namespace lumra::core {

// A paged list: a view asks for the next page, the registered loader answers with a page
// (and the key of the one after it), the last page, or an error. One request at a time.
template <typename Key, typename Item>
class PagingController {
 public:
  using PageLoader = std::function<void(const Key& pageKey)>;

  explicit PagingController(Key firstPageKey) : _nextPageKey(std::move(firstPageKey)) {}
  virtual ~PagingController() = default;
  PagingController(const PagingController&) = delete;
  PagingController& operator=(const PagingController&) = delete;

  const std::vector<Item>& items() const { return _items; }
  // None once the last page is in.
  const std::optional<Key>& nextPageKey() const { return _nextPageKey; }
  bool isLoading() const { return _loading; }
  // The failure of the latest request, until the next request.
  std::exception_ptr error() const { return _error; }

  // Called on every change of the state above.
  Subscription listen(std::function<void()> listener) {
    return _changes.addListener(std::move(listener));
  }

  void setPageLoader(PageLoader loader) { _loader = std::move(loader); }

  // Asks the loader for the next page; also the retry after an error. Does nothing while a
  // request runs, after the last page and after dispose.
  void requestNextPage() {
    if (_loading || !_nextPageKey || !_loader || _changes.isDisposed()) return;
    _loading = true;
    _error = nullptr;
    _changes.notifyListeners();
    _loader(*_nextPageKey);
  }

  void appendPage(std::vector<Item> items, Key nextPageKey) {
    append(std::move(items), std::move(nextPageKey));
  }
  void appendLastPage(std::vector<Item> items) { append(std::move(items), std::nullopt); }

  // Back to an empty list whose next request asks for `firstPageKey`. A request on its way
  // belongs to the list as it was: its loader drops its answer once the generation moved on.
  void reset(Key firstPageKey) { reset({}, std::move(firstPageKey)); }
  // The same, back to `items`, whose next request asks for `nextPageKey`.
  void reset(std::vector<Item> items, Key nextPageKey) {
    ++_generation;
    replace(std::move(items), std::move(nextPageKey));
  }
  std::uint64_t generation() const { return _generation; }

  // The whole state at once: these rows, then `nextPageKey` (none: the list is complete).
  void replace(std::vector<Item> items, std::optional<Key> nextPageKey) {
    _items = std::move(items);
    _nextPageKey = std::move(nextPageKey);
    _loading = false;
    _error = nullptr;
    _changes.notifyListeners();
  }

  // Other rows in place of the loaded ones; the next page key, the loading state and the error
  // stay.
  void setItems(std::vector<Item> items) {
    _items = std::move(items);
    _changes.notifyListeners();
  }

  void setError(std::exception_ptr error) {
    _loading = false;
    _error = std::move(error);
    _changes.notifyListeners();
  }

  virtual void dispose() {
    _changes.dispose();
    _loader = nullptr;
  }
  bool isDisposed() const { return _changes.isDisposed(); }

  // Held by each view while it shows the list. A turn after the last one let go, unless a view
  // took the list again meanwhile, the list keeps only its newest page.
  std::shared_ptr<void> show() {
    if (auto shown = _shown.lock()) return shown;
    // Not null: a null pointer reads as no hold, and each view would take one of its own.
    std::shared_ptr<void> shown(this, [this, alive = std::weak_ptr(_alive)](void*) {
      postToGuiThread([this, alive] {
        if (!alive.expired() && _shown.expired() && !isDisposed()) keepNewestPage();
      });
    });
    _shown = shown;
    return shown;
  }

 protected:
  // What a list that no view shows still needs; by default all it loaded.
  virtual void keepNewestPage() {}

 private:
  void append(std::vector<Item> items, std::optional<Key> nextPageKey) {
    _items.insert(_items.end(), std::make_move_iterator(items.begin()),
                  std::make_move_iterator(items.end()));
    _nextPageKey = std::move(nextPageKey);
    _loading = false;
    _changes.notifyListeners();
  }

  std::vector<Item> _items;
  std::optional<Key> _nextPageKey;
  bool _loading = false;
  std::exception_ptr _error;
  std::uint64_t _generation = 0;
  PageLoader _loader;
  ChangeNotifier _changes;
  std::weak_ptr<void> _shown;
  std::shared_ptr<const bool> _alive = std::make_shared<const bool>(true);
};

}  // namespace lumra::core
