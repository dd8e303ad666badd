#pragma once

#include <QObject>
#include <cstddef>
#include <memory>
#include <vector>

namespace lumra::imessage {

// Lets go of many objects a slice per turn of the GUI event loop, so that freeing thousands
// never holds a frame. What is left when the application object goes is freed with it. The
// objects must need nothing that may go before them. GUI thread.
class SlicedRelease final : public QObject {
 public:
  // Takes `pieces` over and frees `perTurn` of them in each of the following turns.
  static void start(std::vector<std::shared_ptr<void>> pieces, std::size_t perTurn);

 private:
  SlicedRelease(std::vector<std::shared_ptr<void>> pieces, std::size_t perTurn);
  void scheduleNextSlice();

  std::vector<std::shared_ptr<void>> _pieces;  // freed from the back
  const std::size_t _perTurn;
};

}  // namespace lumra::imessage
