#pragma once

#include <QObject>
#include <cstddef>
#include <functional>

namespace lumra::imessage {

// Lets go of many objects a slice per turn of the GUI event loop, so that freeing thousands
// never holds a frame. What is left when the application object goes is freed with it. The
// objects must need nothing that may go before them. GUI thread.
class SlicedRelease final : public QObject {
 public:
  // Owns the objects: frees up to `count` of them and answers whether any are left.
  using Slice = std::function<bool(std::size_t count)>;

  // Calls `slice` with `perTurn` in each of the following turns until nothing is left.
  static void start(Slice slice, std::size_t perTurn);

 private:
  SlicedRelease(Slice slice, std::size_t perTurn);
  void scheduleNextSlice();

  Slice _slice;
  const std::size_t _perTurn;
};

}  // namespace lumra::imessage
