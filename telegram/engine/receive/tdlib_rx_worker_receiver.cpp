#include "telegram/engine/receive/tdlib_rx_worker_receiver.h"

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "telegram/engine/receive/td_objects_decoder.h"
#include "telegram/engine/runtime/thread_name.h"
#include "telegram/engine/tdlib/td_json_library.h"

namespace lumra::telegram {

namespace {
constexpr double kReceiveTimeoutSeconds = 0.1;
// A batch waits for its last object: a small one keeps the first one's wait short.
constexpr std::size_t kBatchLimit = 64;

// TDLib allows one `td_receive` caller at a time. A reader left behind by a pipeline that was
// declared dead holds the turn until it ends, so its replacement can never read alongside it.
struct ReceiveTurn {
  std::mutex mutex;
  // Read by a reader after it was told to stop: its pipeline is ending and drops what it is
  // sent, so the next reader delivers these first.
  std::vector<std::string> leftover;
};

ReceiveTurn& receiveTurn() {
  static auto* turn = new ReceiveTurn;
  return *turn;
}
}  // namespace

TdlibRxWorkerReceiver::TdlibRxWorkerReceiver(std::shared_ptr<const TdJsonLibrary> library,
                                             core::SendPort<TdObjects> objects)
    : _thread(&TdlibRxWorkerReceiver::main, std::move(library), std::move(objects)) {}

TdlibRxWorkerReceiver::~TdlibRxWorkerReceiver() {
  _thread.request_stop();
  _thread.join();
}

void TdlibRxWorkerReceiver::main(std::stop_token stop, std::shared_ptr<const TdJsonLibrary> library,
                                 core::SendPort<TdObjects> objects) {
  TdObjectsDecoder decoder(std::move(objects));
  // Named after its decoders, which start under this thread's name: once a reader can be
  // found by name, every thread of the pipeline bears its own.
  setCurrentThreadName("TdlibRxWorkerReceiver");
  ReceiveTurn& turn = receiveTurn();
  std::lock_guard lock(turn.mutex);
  std::vector<std::string> texts = std::exchange(turn.leftover, {});
  while (!stop.stop_requested()) {
    decoder.destroyReturned();
    // Waits for the first text, then takes only what is there already.
    for (double timeout = texts.empty() ? kReceiveTimeoutSeconds : 0; texts.size() < kBatchLimit;
         timeout = 0) {
      auto text = library->receive(timeout);
      if (!text) break;
      texts.push_back(std::move(*text));
    }
    if (stop.stop_requested()) break;
    if (!texts.empty()) decoder.post(std::exchange(texts, {}));
  }
  turn.leftover = std::move(texts);
}

}  // namespace lumra::telegram
