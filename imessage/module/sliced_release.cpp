#include "imessage/module/sliced_release.h"

#include <QCoreApplication>
#include <algorithm>

namespace lumra::imessage {

void SlicedRelease::start(std::vector<std::shared_ptr<void>> pieces, std::size_t perTurn) {
  if (pieces.empty() || !QCoreApplication::instance()) return;
  (new SlicedRelease(std::move(pieces), std::max<std::size_t>(perTurn, 1)))->scheduleNextSlice();
}

SlicedRelease::SlicedRelease(std::vector<std::shared_ptr<void>> pieces, std::size_t perTurn)
    : QObject(QCoreApplication::instance()), _pieces(std::move(pieces)), _perTurn(perTurn) {}

void SlicedRelease::scheduleNextSlice() {
  // Queued: the slice runs after the events already waiting, such as the next frame.
  QMetaObject::invokeMethod(
      this,
      [this] {
        _pieces.resize(_pieces.size() - std::min(_perTurn, _pieces.size()));
        if (_pieces.empty())
          deleteLater();
        else
          scheduleNextSlice();
      },
      Qt::QueuedConnection);
}

}  // namespace lumra::imessage
