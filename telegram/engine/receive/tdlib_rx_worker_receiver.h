#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <thread>

#include "core/ports/port.h"
#include "telegram/engine/tdlib/td_objects.h"

namespace lumra::telegram {

class TdJsonLibrary;

// The reader worker, "TdlibRxWorkerReceiver": the process's only caller of `td_receive`. It
// decodes every text once (a burst with two decoder threads) and posts the JSON objects
// to the registrant worker, in order; a burst goes over as one batch, of what TDLib has ready at
// once. Anything that is not a JSON object is skipped. Its owner stops it by destroying it
// (within one 0.1 s wait); what it reads during that wait goes to the next reader.
class TdlibRxWorkerReceiver {
 public:
  TdlibRxWorkerReceiver(std::shared_ptr<const TdJsonLibrary> library,
                        core::SendPort<TdObjects> objects);
  ~TdlibRxWorkerReceiver();
  TdlibRxWorkerReceiver(const TdlibRxWorkerReceiver&) = delete;
  TdlibRxWorkerReceiver& operator=(const TdlibRxWorkerReceiver&) = delete;

 private:
  static void main(std::stop_token stop, std::shared_ptr<const TdJsonLibrary> library,
                   core::SendPort<TdObjects> objects);

  std::jthread _thread;
};

}  // namespace lumra::telegram
