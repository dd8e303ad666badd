/*
 * Runs each fetch as a coroutine and publishes its outcome to the listeners, with a generation
 * number to tell the newest fetch from the rest.
 */
#include "inbox/command_bar/suggestions_load.h"

namespace lumra::inbox {

void SuggestionsLoad::reload(Fetch fetch) {
  if (isDisposed()) return;
  _isLoading = true;
  _error = nullptr;
  notifyListeners();
  run(std::move(fetch), ++_generation);
}

QCoro::Task<> SuggestionsLoad::run(Fetch fetch, int generation) {
  const std::weak_ptr<const bool> alive = _alive;
  std::optional<SuggestionList> result;
  std::exception_ptr failure;
  try {
    result = co_await fetch();
  } catch (...) {
    failure = std::current_exception();
  }
  // The token is tested first: once this object is destroyed, no member may be read.
  if (alive.expired() || isDisposed() || generation != _generation) co_return;
  _isLoading = false;
  if (failure) {
    // A failure leaves the earlier list in `_data`.
    _error = failure;
  } else {
    _data = std::move(result);
  }
  notifyListeners();
}

void SuggestionsLoad::dispose() {
  _alive = std::make_shared<const bool>(true);
  ChangeNotifier::dispose();
}

}  // namespace lumra::inbox
