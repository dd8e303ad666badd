#include "imessage/module/sliced_release.h"

#include <QCoreApplication>
#include <algorithm>
#include <cstdlib>

namespace lumra::imessage {

namespace {

// The allocator (glibc's) sorts small freed blocks into its bins only once a block too large
// for its per-thread cache is asked for or freed. Asked for after each slice, each slice pays
// for its own frees; otherwise the slice that frees one large block, or the app's next turn
// that asks for one, pays for a whole teardown's at once, tens of milliseconds.
void sortFreedBlocks() {
  constexpr std::size_t kBeyondThreadCache = 4096;
  void* volatile block = std::malloc(kBeyondThreadCache);  // volatile: the pair must stay
  std::free(block);
}

}  // namespace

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
  bool left = true;
  for (std::size_t freed = 0; freed < _perTurn; ++freed) {
    left = _freeOne();
    if (!left || std::chrono::steady_clock::now() >= until) break;
  }
  sortFreedBlocks();
  return left;
}

} // namespace lumra::imessage
