#include "whatsapp/client/cdp/connection.h"

#include <QCoroWebSocket>
#include <QWebSocket>

#include "whatsapp/client/cdp/cdp_errors.h"
#include "whatsapp/whatsapp_logging.h"

namespace lumra::whatsapp::cdp {

using nlohmann::json;

QCoro::Task<std::unique_ptr<Connection>> Connection::open(QUrl address,
                                                          std::chrono::milliseconds timeout) {
  auto socket = std::make_unique<QWebSocket>();
  const bool opened = co_await qCoro(socket.get()).open(address, timeout);
  if (!opened || socket->state() != QAbstractSocket::ConnectedState) {
    const auto reason = socket->error() == QAbstractSocket::UnknownSocketError
                            ? QStringLiteral("no answer within %1 ms").arg(timeout.count())
                            : socket->errorString();
    throw DevToolsError(QStringLiteral("Could not connect to the browser at %1: %2")
                            .arg(address.toString(), reason)
                            .toStdString());
  }
  co_return std::unique_ptr<Connection>(new Connection(std::move(socket), std::move(address)));
}

Connection::Connection(std::unique_ptr<QWebSocket> socket, QUrl address)
    : _socket(std::move(socket)), _address(std::move(address)) {
  connect(_socket.get(), &QWebSocket::textMessageReceived, this, &Connection::handleMessage);
  connect(_socket.get(), &QWebSocket::disconnected, this, &Connection::handleDisconnected);
}

Connection::~Connection() {
  _socket->disconnect(this);
  _socket->abort();
  handleDisconnected();
}

bool Connection::isConnected() const {
  return _socket->state() == QAbstractSocket::ConnectedState;
}

void Connection::close() {
  _socket->close();
}

core::Subscription Connection::onEvent(std::function<void(const ProtocolEvent&)> listener) {
  return _events.listen(std::move(listener));
}

core::Subscription Connection::onClosed(std::function<void()> listener) {
  return _closed.listen(std::move(listener));
}

int Connection::write(const QString& method, json params, const QString& sessionId) {
  const int id = _nextId++;
  json message{{"id", id}, {"method", method.toStdString()}, {"params", std::move(params)}};
  if (!sessionId.isEmpty()) message["sessionId"] = sessionId.toStdString();
  _socket->sendTextMessage(QString::fromStdString(message.dump()));
  return id;
}

void Connection::post(const QString& method, json params, const QString& sessionId) {
  if (isConnected()) write(method, std::move(params), sessionId);
}

QCoro::Task<json> Connection::send(QString method, json params, QString sessionId,
                                   std::chrono::milliseconds timeout) {
  if (!isConnected()) {
    throw DevToolsError(("DevTools connection is closed (" + method + ")").toStdString());
  }
  auto reply = std::make_shared<Deferred>();
  const int id = write(method, std::move(params), sessionId);
  _pending.emplace(id, Pending{reply, method, sessionId});
  QPointer<Connection> self(this);
  try {
    co_return co_await Deferred::wait(reply, timeout,
                                      QStringLiteral("DevTools call %1 got no answer within %2 ms")
                                          .arg(method)
                                          .arg(timeout.count()));
  } catch (const TimeoutError&) {
    if (self) self->_pending.erase(id);
    throw;
  }
}

void Connection::handleMessage(const QString& text) {
  auto message = json::parse(text.toStdString(), nullptr, /*allow_exceptions=*/false);
  if (!message.is_object()) {
    qCWarning(lcDevTools) << "unreadable DevTools message of" << text.size() << "characters";
    return;
  }
  if (auto id = message.find("id"); id != message.end() && id->is_number_integer()) {
    auto pending = _pending.find(id->get<int>());
    if (pending == _pending.end()) return;  // posted, or given up after its time-out
    const auto call = std::move(pending->second);
    _pending.erase(pending);
    if (auto error = message.find("error"); error != message.end()) {
      const auto reason = QString::fromStdString(error->value("message", "failed"));
      call.reply->reject(std::make_exception_ptr(CommandRefusedError(call.method, reason)));
    } else {
      call.reply->resolve(message.value("result", json::object()));
    }
    return;
  }
  ProtocolEvent event{QString::fromStdString(message.value("method", "")),
                      message.value("params", json::object()),
                      QString::fromStdString(message.value("sessionId", ""))};
  if (event.method == "Target.detachedFromTarget" && event.sessionId.isEmpty()) {
    if (const auto detached = QString::fromStdString(event.params.value("sessionId", ""));
        !detached.isEmpty()) {
      failSession(detached);
    }
  }
  core::ListenerList<ProtocolEvent>::callEach(_events.snapshot(), event);
}

void Connection::failSession(const QString& sessionId) {
  // A closing tab drops the commands it has not answered yet.
  for (auto call = _pending.begin(); call != _pending.end();) {
    if (call->second.sessionId != sessionId) {
      ++call;
      continue;
    }
    const auto text = "The tab closed before answering " + call->second.method;
    call->second.reply->reject(std::make_exception_ptr(TargetClosedError(text.toStdString())));
    call = _pending.erase(call);
  }
}

void Connection::handleDisconnected() {
  auto pending = std::exchange(_pending, {});
  for (auto& [id, call] : pending) {
    const auto text = "DevTools connection closed (" + call.method + ")";
    call.reply->reject(std::make_exception_ptr(DevToolsError(text.toStdString())));
  }
  if (std::exchange(_closedAnnounced, true)) return;
  qCDebug(lcDevTools) << "DevTools connection closed" << _address.toString();
  core::ListenerList<>::callEach(_closed.snapshot());
}

}  // namespace lumra::whatsapp::cdp
