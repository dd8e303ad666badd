#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <thread>

#include "core/ports/port.h"

namespace lumra::telegram {

class TdJsonLibrary;

// The reader worker, "TdlibRxWorkerReceiver": the process's only caller of `td_receive`. It
// decodes every text once and posts each JSON object to the registrant worker; anything that
// is not a JSON object is skipped. Its owner stops it by destroying it (within one 0.1 s wait).
class TdlibRxWorkerReceiver {
 public:
  TdlibRxWorkerReceiver(std::shared_ptr<const TdJsonLibrary> library,
                        core::SendPort<nlohmann::json> objects);
  ~TdlibRxWorkerReceiver();
  TdlibRxWorkerReceiver(const TdlibRxWorkerReceiver&) = delete;
  TdlibRxWorkerReceiver& operator=(const TdlibRxWorkerReceiver&) = delete;

 private:
  static void main(std::stop_token stop, std::shared_ptr<const TdJsonLibrary> library,
                   core::SendPort<nlohmann::json> objects);

  std::jthread _thread;
};

}  // namespace lumra::telegram
