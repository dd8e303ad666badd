#include "telegram/engine/client/tdlib_client_worker.h"

#include "core/ports/named_port_registry.h"
#include "telegram/engine/l.h"
#include "telegram/engine/receive/registrant_protocol.h"
#include "telegram/engine/runtime/thread_name.h"
#include "telegram/engine/tdlib/td_json_library.h"

namespace lumra::telegram {

TdlibClientWorker::TdlibClientWorker(StartMessage start)
    : core::Worker<ClientWorkerMessage>(start.timing.ping), _start(std::move(start)) {}

TdlibClientWorker::~TdlibClientWorker() {
  stop();
}

void TdlibClientWorker::onStart() {
  setCurrentThreadName("TdlibClient");
  try {
    _library = TdJsonLibrary::open(_start.dylibPath);
    _clientId = _library->createClientId();
  } catch (const std::exception& error) {
    _closed = true;
    _start.tx.send({0, error.what()});
    return;
  }
  _lastAnswer = std::chrono::steady_clock::now();
  _start.tx.send({_clientId, {}});
  _start.pollingTx.send({});
}

void TdlibClientWorker::handle(ClientWorkerMessage message) {
  if (_closed) return;
  if (auto* unit = std::get_if<InvokeDataUnit>(&message)) {
    unit->function["@extra"] = unit->extra;
    if (unit->function.value("@type", std::string()) == "close") {
      sendClose(std::move(unit->function));
    } else {
      _library->send(_clientId, unit->function.dump());
    }
    return;
  }
  // The marker and ping answers are both signs of a live owner.
  if (std::holds_alternative<ReadyMarker>(message)) _ready = true;
  _lastAnswer = std::chrono::steady_clock::now();
}

void TdlibClientWorker::tick() {
  if (_closed) return;
  if (_ready && std::chrono::steady_clock::now() - _lastAnswer >= _start.timing.silenceLimit) {
    L::w(QStringLiteral("TdlibClient-C%1 Owner silent, closing").arg(_clientId));
    closeClient();
    return;
  }
  _start.pollingTx.send({});
}

void TdlibClientWorker::onStop() {
  // Stopped by an owner that never closed the client: close it rather than leave it open.
  if (!_closed) closeClient();
}

void TdlibClientWorker::closeClient() {
  sendClose({{"@type", "close"}, {"@extra", kSelfCloseExtra}});
}

void TdlibClientWorker::sendClose(nlohmann::json request) {
  _closed = true;
  // Told before TDLib is: the pipeline learns of the closing before it can read the outcome.
  if (auto pipeline = core::NamedPortRegistry::global().lookupPortByName<RegistrantMessage>(
          kRegistrantPortName)) {
    pipeline->send({ClosingNotice{_clientId, _start.closeTimeout}});
  }
  _library->send(_clientId, request.dump());
}

}  // namespace lumra::telegram
