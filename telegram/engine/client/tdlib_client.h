#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <chrono>
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>

#include "core/observable.h"
#include "core/request_registry.h"
#include "telegram/engine/client/tdlib_client_worker.h"
#include "telegram/engine/tdlib/td_objects.h"

namespace lumra::telegram {

class TdlibReceiveManager;

// One TDLib client: the engine side of one Telegram account. Requests go to the account's
// client worker with a random 32-bit "@extra"; what TDLib emits for this client id comes back
// through the receive pipeline and splits into answers (with "@extra"), which complete their
// requests, and updates (without), which go to `updates`. GUI thread only.
class TdlibClient {
 public:
  static constexpr std::chrono::milliseconds kDefaultTimeout{10'000};
  // How long TDLib gets to close a client. Offline it takes a few tens of milliseconds; an
  // account with a large database flushes it first, which can take seconds on a slow disk.
  // Past this a wedged TDLib no longer holds up the quit.
  static constexpr std::chrono::milliseconds kCloseTimeout{10'000};

  // Starts the client worker and waits for its client id. Throws TdlibCoreException when the
  // worker cannot open the library. `receive` must outlive the client.
  static QCoro::Task<std::unique_ptr<TdlibClient>> start(
      TdlibReceiveManager* receive, QString dylibPath, HeartbeatTiming timing = {},
      std::chrono::milliseconds closeTimeout = kCloseTimeout);
  // Without `close`, the worker still asks TDLib to close the client when the object goes,
  // and the receive pipeline keeps reading until TDLib has closed it (`closeTimeout` at most).
  ~TdlibClient();

  // The answer, a TDLib `error` included, or nothing when `timeout` ran out first; an answer
  // that arrives later is dropped. After the client ended, nothing at once.
  QCoro::Task<std::optional<nlohmann::json>> invoke(
      nlohmann::json function, std::chrono::milliseconds timeout = kDefaultTimeout);

  // The account's providers are attached: the heartbeat may close the client from now on.
  void providersReady();

  // Asks TDLib to close the client and waits until TDLib reports it closed, `closeTimeout` at
  // most, then ends the worker and the streams. A process must not exit while TDLib is still
  // closing one of its clients: TDLib aborts it.
  QCoro::Task<> close();

  // Every update is one shared object, whoever listens.
  core::EventStream<TdObject>& updates() { return _updates; }
  int clientId() const { return _clientId; }

 private:
  struct Closing;
  TdlibClient();
  std::uint32_t nextExtra();
  void route(const TdObject& object);
  void shutDown();

  std::unique_ptr<QObject> _context;
  core::Port<std::monostate> _polling;
  std::unique_ptr<TdlibClientWorker> _worker;
  int _clientId = 0;
  std::chrono::milliseconds _closeTimeout = kCloseTimeout;
  std::mt19937 _random;
  core::RequestRegistry<std::uint32_t, std::optional<nlohmann::json>, QString> _requests;
  std::shared_ptr<Closing> _closing;
  core::EventStream<TdObject> _updates;
  core::Subscription _events;
};

}  // namespace lumra::telegram
