/*
 * Connects one account's requests and updates to TDLib through a worker and the receive pipeline.
 * `start` launches the worker, waits for its handshake and only then subscribes to the new client
 * id. `invoke` registers a request and posts it to the worker, and `route` later matches the
 * answer by its "@extra" or passes the object on as an update. `close` and the destructor both end
 * in `shutDown`, with `_closing` telling waiting coroutines how the client ended.
 */
#include "telegram/engine/client/tdlib_client.h"

#include <QDateTime>
#include <utility>
#include <vector>

#include "core/completer.h"
#include "core/wait_with_deadline.h"
#include "telegram/engine/l.h"
#include "telegram/engine/receive/tdlib_receive_manager.h"
#include "telegram/engine/tdlib/td_objects.h"
#include "telegram/engine/tdlib_core_exception.h"

namespace lumra::telegram {

namespace {
using Answer = std::optional<nlohmann::json>;

QString typeName(const nlohmann::json& function) {
  return QString::fromStdString(function.value("@type", std::string("?")));
}

nlohmann::json closeRequest() {
  return {{"@type", "close"}};
}
}  // namespace

// `close` calls waiting for TDLib's closed state (true when it came). Shared with the waiting
// coroutines, which may outlive the client.
struct TdlibClient::Closing {
  std::vector<core::Completer<bool>> waiters;
  bool closed = false;
  bool ended = false;
};

TdlibClient::TdlibClient()
    : _context(std::make_unique<QObject>()),
      _polling(core::contextPort<std::monostate>(_context.get(),
                                                 [this](std::monostate) {
                                                   // There is no worker before `start` creates it or
                                                   // after `shutDown`; a ping handled then gets no
                                                   // answer.
                                                   if (_worker) _worker->post(PingAnswer{});
                                                 })),
      _random(static_cast<std::mt19937::result_type>(QDateTime::currentMSecsSinceEpoch())),
      _requests({.timedOut =
                     [](core::Completer<Answer>& answer, const QString& label,
                        std::chrono::milliseconds) {
                       L::d("TdlibClient. Timeout on request " + label);
                       answer.complete(std::nullopt);
                     },
                 // As after a time-out, without waiting for it.
                 .closed = [](core::Completer<Answer>& answer,
                              const QString&) { answer.complete(std::nullopt); }}),
      _closing(std::make_shared<Closing>()) {}

TdlibClient::~TdlibClient() {
  shutDown();
}

QCoro::Task<std::unique_ptr<TdlibClient>> TdlibClient::start(
    TdlibReceiveManager* receive, QString dylibPath, HeartbeatTiming timing,
    std::chrono::milliseconds closeTimeout) {
  std::unique_ptr<TdlibClient> client(new TdlibClient);
  client->_closeTimeout = closeTimeout;
  core::Completer<ClientHandshake> handshake;
  core::Port<ClientHandshake> tx = core::contextPort<ClientHandshake>(
      client->_context.get(),
      [handshake](ClientHandshake message) mutable { handshake.complete(std::move(message)); });
  client->_worker = std::make_unique<TdlibClientWorker>(TdlibClientWorker::StartMessage{
      std::move(dylibPath), client->_polling.sendPort(), tx.sendPort(), timing, closeTimeout});
  client->_worker->start();

  auto arrival = handshake.wait();
  const ClientHandshake hello = co_await arrival;
  // Throwing destroys `client`, whose destructor shuts the worker down.
  if (!hello.error.empty()) throw TdlibCoreException(hello.error, "TdlibClient");
  client->_clientId = hello.clientId;
  // The filter needs the client id, so it cannot be set up before the handshake. The raw pointer
  // stays valid when the `unique_ptr` is handed to the caller, since the object itself does not
  // move; `shutDown` cancels the subscription.
  client->_events = receive->filter(
      hello.clientId, [raw = client.get()](const TdObject& object) { raw->route(object); });
  L::d(QString("TdlibClient-C%1 Started").arg(hello.clientId));
  co_return client;
}

QCoro::Task<std::optional<nlohmann::json>> TdlibClient::invoke(nlohmann::json function,
                                                               std::chrono::milliseconds timeout) {
  // Drawn from the whole 32-bit range and redrawn while a pending request has the same number, as
  // two requests sharing one could not be told apart. A `getMe` request that draws 42 is labelled
  // `getMe@42`.
  std::uint32_t extra = nextExtra();
  while (_requests.contains(extra)) extra = nextExtra();
  // Only the type name labels it: a request body may hold the two-step password.
  const QString label = QString("%1@%2").arg(typeName(function)).arg(extra);
  // Waiting starts before the request leaves, so no answer can slip past.
  auto answer = _requests.call(extra, label, timeout);
  if (_worker) _worker->post(InvokeDataUnit{extra, std::move(function)});
  return answer;
}

void TdlibClient::providersReady() {
  if (_worker) _worker->post(ReadyMarker{});
}

QCoro::Task<> TdlibClient::close() {
  // Copied into the coroutine because the client may be destroyed during the wait below; after
  // that, members must not be touched.
  auto closing = _closing;
  const int clientId = _clientId;
  core::Completer<bool> closed;
  // Already decided, so the wait ends at once instead of queueing for a state that will not be
  // reported again.
  if (closing->closed || closing->ended) {
    closed.complete(closing->closed);
  } else {
    closing->waiters.push_back(closed);
  }
  auto arrival = core::waitWithDeadline(closed, _closeTimeout, false);
  // TDLib's "ok" only means that closing began; the closed state ends it.
  if (_worker) _worker->post(InvokeDataUnit{nextExtra(), closeRequest()});
  const bool inTime = co_await arrival;
  // Either another `close` or the destructor has shut the client down meanwhile. With two calls
  // waiting, the first to resume runs `shutDown` and the second leaves here without using the
  // client.
  if (closing->ended) co_return;
  if (!inTime) L::w(QString("TdlibClient-C%1 Not closed in time").arg(clientId));
  shutDown();
}

std::uint32_t TdlibClient::nextExtra() {
  return std::uniform_int_distribution<std::uint32_t>()(_random);
}

void TdlibClient::route(const TdObject& object) {
  auto extra = object->find("@extra");
  // A null "@extra" counts as none, so the object is treated as an update.
  if (extra == object->end() || extra->is_null()) {
    if (reportsClientClosed(*object)) {
      _closing->closed = true;
      // The list is emptied before the waiters are completed, so a coroutine that resumes during
      // the loop cannot alter what is being iterated.
      for (auto& waiter : std::exchange(_closing->waiters, {})) waiter.complete(true);
    }
    _updates.add(object);
    return;
  }
  // The numbers sent by `invoke` are unsigned, so an "@extra" of another type belongs to none of
  // its requests.
  if (!extra->is_number_unsigned()) return;
  _requests.answer(extra->get<std::uint32_t>(), *object);
}

void TdlibClient::shutDown() {
  // The worker goes first: when it stops without having sent a close request, it sends one itself.
  // Later posts are skipped by the null checks on `_worker`.
  _worker.reset();
  _polling.close();
  _events.cancel();
  _updates.dispose();
  // Whoever still waits gets nothing rather than waiting for ever.
  _requests.close();
  // Set before the waiters complete, so that a `close` resumed by this loop sees it and returns
  // without touching the client.
  _closing->ended = true;
  for (auto& waiter : std::exchange(_closing->waiters, {})) waiter.complete(false);
}

}  // namespace lumra::telegram
