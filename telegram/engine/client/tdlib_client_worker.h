#pragma once

#include <QString>
#include <chrono>
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <variant>

#include "core/ports/port.h"
#include "core/worker.h"

namespace lumra::telegram {

class TdJsonLibrary;

// One request on its way to TDLib, with the "@extra" its answer will carry.
struct InvokeDataUnit {
  std::uint32_t extra = 0;
  nlohmann::json function;
};
// Posted once the account's providers are attached: from then on silence closes the client.
struct ReadyMarker {};
// The GUI thread's answer to a heartbeat ping.
struct PingAnswer {};

using ClientWorkerMessage = std::variant<InvokeDataUnit, ReadyMarker, PingAnswer>;

// The worker's first message: the client id it created, or why it could not start.
struct ClientHandshake {
  int clientId = 0;
  std::string error;
};

struct HeartbeatTiming {
  std::chrono::milliseconds ping{500};
  std::chrono::milliseconds silenceLimit{5000};
};

// The client worker of one account: it owns the TDLib client id and its `td_send` side, and
// never reads from TDLib. It pings the GUI thread about every `ping`; after the ready marker,
// `silenceLimit` without an answer makes it close its TDLib client, so that an owner that
// hangs or vanished leaves no client holding its database open. Whenever it asks TDLib to
// close its client, it first tells the receive pipeline, which then keeps reading until TDLib
// has closed the client, even after its last subscriber left. Stopped by its owner.
class TdlibClientWorker final : public core::Worker<ClientWorkerMessage> {
 public:
  // The close request that the worker itself sends, recognisable by its "@extra".
  static constexpr std::uint32_t kSelfCloseExtra = 12345678;

  struct StartMessage {
    QString dylibPath;
    core::SendPort<std::monostate> pollingTx;
    core::SendPort<ClientHandshake> tx;
    HeartbeatTiming timing;
    std::chrono::milliseconds closeTimeout;
  };

  explicit TdlibClientWorker(StartMessage start);
  ~TdlibClientWorker() override;

 protected:
  void onStart() override;
  void handle(ClientWorkerMessage message) override;
  void tick() override;
  void onStop() override;

 private:
  void closeClient();
  void sendClose(nlohmann::json request);

  StartMessage _start;
  std::shared_ptr<const TdJsonLibrary> _library;
  int _clientId = 0;
  bool _ready = false;
  bool _closed = false;
  std::chrono::steady_clock::time_point _lastAnswer;
};

}  // namespace lumra::telegram
