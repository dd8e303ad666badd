#pragma once

#include <array>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "core/ports/port.h"
#include "telegram/engine/receive/decoded_object_returns.h"
#include "telegram/engine/tdlib/td_objects.h"

namespace lumra::telegram {

// The reader's decoding: each batch of TDLib texts becomes one batch of shared objects, posted
// after those of every earlier batch, with any text that is not a JSON object skipped.
// Decoding costs far more than receiving, so during a burst two decoder threads,
// "TdlibRxWorkerDecoder", take batches in turn while the reader receives the next ones; a
// batch that arrives with nothing in flight is decoded on the reader at once. Each object goes
// back to the thread that decoded it to be destroyed. Posted to from one thread.
class TdObjectsDecoder {
 public:
  // Returns once both decoder threads have named themselves.
  explicit TdObjectsDecoder(core::SendPort<TdObjects> objects);
  // Batches not yet posted are dropped.
  ~TdObjectsDecoder();
  TdObjectsDecoder(const TdObjectsDecoder&) = delete;
  TdObjectsDecoder& operator=(const TdObjectsDecoder&) = delete;

  // Waits while both decoders have their fill of batches.
  void post(std::vector<std::string> texts);
  // Destroys the objects decoded on the posting thread and let go since the last call.
  void destroyReturned();

 private:
  struct Batch {
    std::uint64_t number;
    std::vector<std::string> texts;
  };
  struct Decoder {
    std::deque<Batch> batches;
    // Taken and not yet posted on, the one being decoded included.
    std::size_t pending = 0;
    std::thread thread;
  };

  void decoderMain(Decoder& decoder);
  // With the lock held: waits for the batch's turn, posts it and passes the turn on. False
  // once stopping.
  bool postInTurn(std::uint64_t number, TdObjects objects, std::unique_lock<std::mutex>& lock);

  core::SendPort<TdObjects> _objects;
  DecodedObjectReturns<nlohmann::json> _returns;
  std::mutex _mutex;
  std::condition_variable _changed;
  std::uint64_t _numbered = 0;
  std::uint64_t _turn = 0;
  std::size_t _named = 0;
  bool _stopping = false;
  std::array<Decoder, 2> _decoders;
};

}  // namespace lumra::telegram
