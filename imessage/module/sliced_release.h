#pragma once

#include <QObject>
#include <chrono>
#include <cstddef>
#include <functional>

namespace lumra::imessage {

// Lets go of many objects a slice per turn of the GUI event loop, so that freeing thousands
// never holds a frame. What is left when the application object goes is freed with it. The
// objects must need nothing that may go before them. GUI thread.
class SlicedRelease final : public QObject {
 public:
  // Owns the objects: frees one of them and answers whether any are left.
  using FreeOne = std::function<bool()>;

  // Each of the following turns frees up to `perTurn` objects, fewer once `budget` has passed in
  // that turn: some objects take far longer to free than others, or the machine is slow.
  static void start(FreeOne freeOne, std::size_t perTurn, std::chrono::microseconds budget);

 private:
  SlicedRelease(FreeOne freeOne, std::size_t perTurn, std::chrono::microseconds budget);
  void scheduleNextSlice();
  // Answers whether any are left.
  bool freeSlice();

  FreeOne _freeOne;
  const std::size_t _perTurn;
  const std::chrono::microseconds _budget;
};

}  // namespace lumra::imessage
