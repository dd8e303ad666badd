#pragma once

#include <array>
#include <condition_variable>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <thread>

#include "telegram/engine/receive/decoded_object_returns.h"
#include "telegram/engine/tdlib/td_objects.h"

namespace lumra::telegram {

// The reader's decoding: TDLib texts into shared objects, in their order, skipping any text
// that is not a JSON object. Decoding costs far more than receiving, so a burst is split with
// helper threads, "TdlibRxWorkerDecoder": the parts decode at once and join in order. Each
// object goes back to the thread that decoded it to be destroyed. Used by one thread.
class TdObjectsDecoder {
 public:
  static constexpr std::size_t kHelpers = 2;

  TdObjectsDecoder();
  ~TdObjectsDecoder();
  TdObjectsDecoder(const TdObjectsDecoder&) = delete;
  TdObjectsDecoder& operator=(const TdObjectsDecoder&) = delete;

  TdObjects decode(std::span<const std::string> texts);
  // Destroys the objects let go since the last call; the helpers do so for their own.
  void destroyReturned();

 private:
  struct Helper {
    std::optional<std::span<const std::string>> texts;
    TdObjects objects;
    bool done = false;
    std::jthread thread;
  };

  void helperMain(Helper& helper, std::stop_token stop);

  DecodedObjectReturns<nlohmann::json> _returns;
  std::mutex _mutex;
  std::condition_variable_any _changed;
  std::array<Helper, kHelpers> _helpers;
};

}  // namespace lumra::telegram
