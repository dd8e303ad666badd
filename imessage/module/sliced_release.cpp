#include "imessage/module/sliced_release.h"

#include <QCoreApplication>
#include <algorithm>

namespace lumra::imessage {

void SlicedRelease::start(FreeOne freeOne, std::size_t perTurn,
                          std::chrono::microseconds budget) {
  if (!QCoreApplication::instance())
    return;
  (new SlicedRelease(std::move(freeOne), std::max<std::size_t>(perTurn, 1),
                     budget))
      ->scheduleNextSlice();
}

SlicedRelease::SlicedRelease(FreeOne freeOne, std::size_t perTurn,
                             std::chrono::microseconds budget)
    : QObject(QCoreApplication::instance()), _freeOne(std::move(freeOne)),
      _perTurn(perTurn), _budget(budget) {}

void SlicedRelease::scheduleNextSlice() {
  // Queued: the slice runs after the events already waiting, such as the next
  // frame.
  QMetaObject::invokeMethod(
      this,
      [this] {
        if (freeSlice())
          scheduleNextSlice();
        else
          deleteLater();
      },
      Qt::QueuedConnection);
}

bool SlicedRelease::freeSlice() {
  const auto until = std::chrono::steady_clock::now() + _budget;
  for (std::size_t freed = 0; freed < _perTurn; ++freed) {
    if (!_freeOne())
      return false;
    if (std::chrono::steady_clock::now() >= until)
      break;
  }
  return true;
}

} // namespace lumra::imessage
