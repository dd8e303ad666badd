#include "imessage/module/sliced_release.h"

#include <QCoreApplication>
#include <algorithm>

namespace lumra::imessage {

void SlicedRelease::start(Slice slice, std::size_t perTurn) {
  if (!QCoreApplication::instance()) return;
  (new SlicedRelease(std::move(slice), std::max<std::size_t>(perTurn, 1)))->scheduleNextSlice();
}

SlicedRelease::SlicedRelease(Slice slice, std::size_t perTurn)
    : QObject(QCoreApplication::instance()), _slice(std::move(slice)), _perTurn(perTurn) {}

void SlicedRelease::scheduleNextSlice() {
  // Queued: the slice runs after the events already waiting, such as the next frame.
  QMetaObject::invokeMethod(
      this,
      [this] {
        if (_slice(_perTurn))
          scheduleNextSlice();
        else
          deleteLater();
      },
      Qt::QueuedConnection);
}

}  // namespace lumra::imessage
