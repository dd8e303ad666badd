#include "telegram/engine/client/tdlib_client.h"

#include <QDateTime>
#include <unordered_map>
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

// Only the type name: a request body may hold the two-step password.
QString typeName(const nlohmann::json& function) {
  return QString::fromStdString(function.value("@type", std::string("?")));
}

nlohmann::json closeRequest() {
  return {{"@type", "close"}};
}
}  // namespace

// Requests waiting for their answer, by "@extra", and `close` calls waiting for TDLib's closed
// state (true when it came). Shared with the waiting coroutines, which may outlive the client.
struct TdlibClient::Pending {
  std::unordered_multimap<std::uint32_t, core::Completer<Answer>> byExtra;
  std::vector<core::Completer<bool>> closing;
  bool closed = false;
  bool ended = false;

  void remove(std::uint32_t extra, const core::Completer<Answer>& completer) {
    auto [first, last] = byExtra.equal_range(extra);
    for (auto it = first; it != last; ++it) {
      if (it->second == completer) {
        byExtra.erase(it);
        return;
      }
    }
  }
};

TdlibClient::TdlibClient()
    : _context(std::make_unique<QObject>()),
      _polling(contextPort<std::monostate>(_context.get(),
                                           [this](std::monostate) {
                                             if (_worker) _worker->post(PingAnswer{});
                                           })),
      _random(static_cast<std::mt19937::result_type>(QDateTime::currentMSecsSinceEpoch())),
      _pending(std::make_shared<Pending>()) {}

TdlibClient::~TdlibClient() {
  shutDown();
}

QCoro::Task<std::unique_ptr<TdlibClient>> TdlibClient::start(
    TdlibReceiveManager* receive, QString dylibPath, HeartbeatTiming timing,
    std::chrono::milliseconds closeTimeout) {
  std::unique_ptr<TdlibClient> client(new TdlibClient);
  client->_closeTimeout = closeTimeout;
  core::Completer<ClientHandshake> handshake;
  Port<ClientHandshake> tx = contextPort<ClientHandshake>(
      client->_context.get(),
      [handshake](ClientHandshake message) mutable { handshake.complete(std::move(message)); });
  client->_worker = std::make_unique<TdlibClientWorker>(TdlibClientWorker::StartMessage{
      std::move(dylibPath), client->_polling.sendPort(), tx.sendPort(), timing, closeTimeout});
  client->_worker->start();

  auto arrival = handshake.wait();
  const ClientHandshake hello = co_await arrival;
  if (!hello.error.empty()) throw TdlibCoreException(hello.error, "TdlibClient");
  client->_clientId = hello.clientId;
  client->_events = receive->filter(
      hello.clientId, [raw = client.get()](const nlohmann::json& object) { raw->route(object); });
  L::d(QString("TdlibClient-C%1 Started").arg(hello.clientId));
  co_return client;
}

QCoro::Task<std::optional<nlohmann::json>> TdlibClient::invoke(nlohmann::json function,
                                                               std::chrono::milliseconds timeout) {
  const auto extra = nextExtra();
  const QString type = typeName(function);
  auto pending = _pending;
  core::Completer<Answer> answer;
  // Waiting starts before the request leaves, so no answer can slip past.
  pending->byExtra.emplace(extra, answer);
  auto arrival = core::waitWithDeadline(answer, timeout, Answer{});
  if (_worker) _worker->post(InvokeDataUnit{extra, std::move(function)});
  Answer result = co_await arrival;
  pending->remove(extra, answer);
  if (!result) L::d(QString("TdlibClient. Timeout on request %1@%2").arg(type).arg(extra));
  co_return result;
}

void TdlibClient::providersReady() {
  if (_worker) _worker->post(ReadyMarker{});
}

QCoro::Task<> TdlibClient::close() {
  auto pending = _pending;
  const int clientId = _clientId;
  core::Completer<bool> closed;
  if (pending->closed || pending->ended) {
    closed.complete(pending->closed);
  } else {
    pending->closing.push_back(closed);
  }
  auto arrival = core::waitWithDeadline(closed, _closeTimeout, false);
  // TDLib's "ok" only means that closing began; the closed state ends it.
  if (_worker) _worker->post(InvokeDataUnit{nextExtra(), closeRequest()});
  const bool inTime = co_await arrival;
  if (pending->ended) co_return;
  if (!inTime) L::w(QString("TdlibClient-C%1 Not closed in time").arg(clientId));
  shutDown();
}

std::uint32_t TdlibClient::nextExtra() {
  return std::uniform_int_distribution<std::uint32_t>()(_random);
}

void TdlibClient::route(const nlohmann::json& object) {
  auto extra = object.find("@extra");
  if (extra == object.end() || extra->is_null()) {
    if (reportsClientClosed(object)) {
      _pending->closed = true;
      for (auto& waiter : std::exchange(_pending->closing, {})) waiter.complete(true);
    }
    _updates.add(object);
    return;
  }
  if (!extra->is_number_unsigned()) return;
  auto [first, last] = _pending->byExtra.equal_range(extra->get<std::uint32_t>());
  for (auto it = first; it != last; ++it) it->second.complete(object);
}

void TdlibClient::shutDown() {
  _worker.reset();
  _polling.close();
  _events.cancel();
  _updates.dispose();
  // Whoever still waits gets nothing rather than waiting for ever.
  _pending->ended = true;
  for (auto& [extra, completer] : _pending->byExtra) completer.complete(std::nullopt);
  for (auto& waiter : std::exchange(_pending->closing, {})) waiter.complete(false);
}

}  // namespace lumra::telegram
