#pragma once

#include <QCoroTask>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "core/observable.h"

namespace lumra::core {

// The observable state of one asynchronous load: the last data, whether a load runs, and the
// failure of the last load.
template <typename T>
class FutureNotifier : public ChangeNotifier {
 public:
  using Loader = std::function<QCoro::Task<T>()>;

  explicit FutureNotifier(std::optional<T> initValue = std::nullopt, bool isLoading = true)
      : _data(std::move(initValue)), _isLoading(isLoading) {}
  FutureNotifier(const FutureNotifier&) = delete;
  FutureNotifier& operator=(const FutureNotifier&) = delete;

  const std::optional<T>& data() const { return _data; }
  bool isLoading() const { return _isLoading; }
  std::exception_ptr error() const { return _error; }

  void setData(T value) {
    _data = std::move(value);
    _error = nullptr;
    _isLoading = false;
    notifyListeners();
  }

  // An older load that ends while a newer one runs then changes nothing, earlier or later.
  void keepNewestRunOnly() { _newestRunOnly = true; }

  // Completes when the load has ended; a failure is stored and thrown again to the caller.
  // While a load already runs without an error, the start changes nothing (cleanData included).
  // Overlapping loads both run and the last to finish wins, unless `keepNewestRunOnly` was
  // called: then only the newest load ends the loading state and sets the data.
  QCoro::Task<> runFuture(Loader loader, bool cleanData = false) {
    if (!(_isLoading && !_error)) {
      _isLoading = true;
      _error = nullptr;
      if (cleanData) _data.reset();
      notifyListeners();
    }
    const auto run = ++_runs;
    std::weak_ptr<void> alive = _alive;
    std::exception_ptr failure;
    std::optional<T> result;
    try {
      result.emplace(co_await loader());
    } catch (...) {
      failure = std::current_exception();
    }
    // The owner may have destroyed the notifier while the loader ran.
    if (!alive.expired() && (!_newestRunOnly || run == _runs)) {
      if (failure) {
        _error = failure;
      } else {
        _data = std::move(result);
      }
      _isLoading = false;
      notifyListeners();
    }
    if (failure) std::rethrow_exception(failure);
  }

 private:
  std::optional<T> _data;
  bool _isLoading;
  std::exception_ptr _error;
  quint64 _runs = 0;
  bool _newestRunOnly = false;
  std::shared_ptr<int> _alive = std::make_shared<int>(0);
};

}  // namespace lumra::core
