#pragma once

#include <functional>
#include <utility>

namespace lumra::telegram {

// Stops one running piece of work from outside: the work reads `cancelled` or hooks its own
// abort onto the token. GUI thread.
class CancelToken {
 public:
  void cancel() {
    if (std::exchange(_cancelled, true)) return;
    if (_onCancel) _onCancel();
  }
  bool cancelled() const { return _cancelled; }
  // Runs at the cancellation; an empty function unhooks.
  void onCancel(std::function<void()> abort) { _onCancel = std::move(abort); }

 private:
  bool _cancelled = false;
  std::function<void()> _onCancel;
};

}  // namespace lumra::telegram
