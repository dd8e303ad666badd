#include "imessage/module/sliced_release.h"

#include <QCoreApplication>
#include <algorithm>

namespace lumra::imessage {

void SlicedRelease::start(FreeOne freeOne, std::size_t perTurn, std::chrono::microseconds budget) {
  if (!QCoreApplication::instance()) return;
  new SlicedRelease(std::move(freeOne), std::max<std::size_t>(perTurn, 1), budget);
}

SlicedRelease::SlicedRelease(FreeOne freeOne, std::size_t perTurn,
                             std::chrono::microseconds budget)
    : QObject(QCoreApplication::instance()),
      _freeOne(std::move(freeOne)),
      _perTurn(perTurn),
      _budget(budget) {
  // A timer, not a chain of posted events: while events are posted one after another, the
  // application's event loop holds back every timer, its own and the app's, until the chain ends.
  _nextSlice.setInterval(0);
  connect(&_nextSlice, &QTimer::timeout, this, [this] {
    if (freeSlice()) return;
    _nextSlice.stop();
    deleteLater();
  });
  _nextSlice.start();
}

bool SlicedRelease::freeSlice() {
  const auto until = std::chrono::steady_clock::now() + _budget;
  for (std::size_t freed = 0; freed < _perTurn; ++freed) {
    if (!_freeOne()) return false;
    if (std::chrono::steady_clock::now() >= until) break;
  }
  return true;
}

}  // namespace lumra::imessage
