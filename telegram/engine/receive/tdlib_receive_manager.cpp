/*
 * Links the GUI thread to the receive pipeline and hands what arrives to listeners. The
 * constructor starts connect, which runs connectBlocking on a pool thread to find or start a
 * pipeline and subscribe `_rrx` to it. The outcome is kept in a Connection that the coroutine
 * shares, so it may finish after the manager is gone, and completing `readiness` resumes those
 * waiting in subscribe. Objects come in through `_rrx` to arrived, which calls the `listen`
 * listeners before those of the object's client.
 */
#include "telegram/engine/receive/tdlib_receive_manager.h"

#include <QCoroFuture>
#include <QtConcurrent>

#include "core/completer.h"
#include "core/ports/named_port_registry.h"
#include "telegram/engine/l.h"
#include "telegram/engine/receive/tdlib_receive_manager_worker.h"
#include "telegram/engine/tdlib_core_exception.h"

namespace lumra::telegram {

namespace {
using namespace std::chrono_literals;
constexpr auto kPingTimeout = 200ms;

// A default one stands for a failed attempt: offline and without an exit port.
struct ConnectOutcome {
  bool online = false;
  ExitListenerPort exitListener;
};

std::optional<RegistrantPort> registeredPort() {
  return core::NamedPortRegistry::global().lookupPortByName<RegistrantMessage>(kRegistrantPortName);
}

// A registered pipeline that does not answer "ping" in time is dead: its name is freed.
bool registeredPipelineAnswers() {
  auto port = registeredPort();
  if (!port) return false;
  // No answer within 200 ms and any answer other than true count alike.
  auto pong = TdlibReceiveManagerWorker::sendMessage(*port, {PingRequest{}}, false, kPingTimeout);
  if (pong && std::holds_alternative<bool>(*pong) && std::get<bool>(*pong)) return true;
  L::d(QStringLiteral("TdlibReceiveManager Restarting worker..."));
  core::NamedPortRegistry::global().removePortNameMapping(kRegistrantPortName, *port);
  return false;
}

bool startWorker(const QString& dylibPath) {
  if (TdlibReceiveManagerWorker::start(dylibPath)) return true;
  L::w(QStringLiteral("TdlibReceiveManager Worker did not start"));
  return false;
}

// Blocking; runs off the GUI thread. A first "subscribe" left unanswered starts one new
// pipeline; a second one fails the connection.
ConnectOutcome connectBlocking(const QString& dylibPath,
                               const core::SendPort<SubscriberMessage>& rrx) {
  // Limits this call to one new pipeline. If the ping failed, it is already used up before the
  // first subscribe, so that subscribe has no second try.
  bool started = false;
  if (!registeredPipelineAnswers()) {
    if (!startWorker(dylibPath)) return {};
    started = true;
  }
  for (;;) {
    // Looked up again in each round, because a pipeline started in the last one has registered a
    // port of its own.
    auto port = registeredPort();
    if (!port) {
      L::d(QStringLiteral("TdlibReceiveManager Worker is offline"));
      return {};
    }
    auto answer = TdlibReceiveManagerWorker::sendMessage(*port, {SubscribeRequest{rrx}});
    if (answer && std::holds_alternative<SubscribeAnswer>(*answer)) {
      return {true, std::get<SubscribeAnswer>(*answer).exitListenerPort};
    }
    if (started) {
      L::e(QStringLiteral("TdlibReceiveManager Connection failed"),
           std::make_exception_ptr(
               TdlibCoreException("Failed to start worker", "TdlibReceiveManager")));
      return {};
    }
    if (!startWorker(dylibPath)) return {};
    started = true;
  }
}
}  // namespace

// What the manager and a connect under way share. It lives as long as either of them holds it.
struct TdlibReceiveManager::Connection {
  core::Completer<bool> readiness;
  bool online = false;
  bool managerGone = false;
  ExitListenerPort exitListener;
};

TdlibReceiveManager::TdlibReceiveManager(QString dylibPath)
    : _context(std::make_unique<QObject>()),
      _rrx(core::contextPort<SubscriberMessage>(
          _context.get(), [this](SubscriberMessage message) { arrived(message); })),
      _connection(std::make_shared<Connection>()) {
  // connect is static and gets everything it needs by value, so it does not touch a manager
  // destroyed in the meantime.
  connect(_connection, std::move(dylibPath), _rrx.sendPort());
}

TdlibReceiveManager::~TdlibReceiveManager() {
  // Closed first, so that nothing more is delivered to a manager being destroyed.
  _rrx.close();
  // A connect that has not finished sees this and gives back the subscription it obtains.
  _connection->managerGone = true;
  _connection->exitListener.send({});
  // Callers still waiting in subscribe go on with false.
  _connection->readiness.complete(false);
}

QCoro::Task<> TdlibReceiveManager::connect(std::shared_ptr<Connection> connection,
                                           QString dylibPath,
                                           core::SendPort<SubscriberMessage> rrx) {
  auto connecting = QtConcurrent::run(&connectBlocking, dylibPath, rrx);
  // The GUI thread stays free here while the pool thread waits for pings, starts and answers.
  const ConnectOutcome outcome = co_await connecting;
  if (connection->managerGone) {
    // Subscribed on behalf of a manager that is gone meanwhile: take it back at once.
    outcome.exitListener.send({});
    co_return;
  }
  connection->online = outcome.online;
  connection->exitListener = outcome.exitListener;
  // Completed after the fields are set, so whoever it resumes already finds online() and failed()
  // right.
  connection->readiness.complete(outcome.online);
}

QCoro::Task<bool> TdlibReceiveManager::subscribe() {
  // The wait is taken from the connection before suspending, and nothing of the manager is read
  // after it.
  auto readiness = _connection->readiness.wait();
  co_return co_await readiness;
}

bool TdlibReceiveManager::online() const {
  return _connection->online;
}

bool TdlibReceiveManager::failed() const {
  // While the connection is still being made, online() and failed() are both false.
  return _connection->readiness.isCompleted() && !_connection->online;
}

core::Subscription TdlibReceiveManager::listen(Listener listener) {
  return _raw.listen(std::move(listener));
}

core::Subscription TdlibReceiveManager::filter(int clientId, Listener listener) {
  // The first filter for a client creates its listener list; arrived only looks lists up.
  return _byClient[clientId].listen(std::move(listener));
}

void TdlibReceiveManager::arrived(const SubscriberMessage& message) {
  // Only TDLib objects, which always name their type, go further.
  if (message.type != "td" || !message.obj || !message.obj->is_object()) return;
  const nlohmann::json& object = *message.obj;
  auto type = object.find("@type");
  if (type == object.end() || !type->is_string()) return;
  _raw.call(message.obj);
  auto clientId = object.find("@client_id");
  // An object without an integer "@client_id" has reached the `listen` listeners and goes no
  // further.
  if (clientId == object.end() || !clientId->is_number_integer()) return;
  if (auto found = _byClient.find(clientId->get<int>()); found != _byClient.end()) {
    found->second.call(message.obj);
  }
}

}  // namespace lumra::telegram
