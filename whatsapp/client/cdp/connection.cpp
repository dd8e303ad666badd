/*
 * Carries DevTools commands and events as JSON text over one WebSocket. For each command, send
 * takes a number, files a waiting call under it and writes the message; handleMessage matches the
 * reply by that number and passes messages without one to the event listeners. A waiting call ends
 * with an answer, a refusal, a time-out, the detaching of its session or the loss of the
 * connection, and its error type tells these failures apart. handleDisconnected fails what is
 * still waiting, then tells the close listeners.
 */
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
    // UnknownSocketError is also what the socket holds when it recorded no error, so it is
    // reported as a time-out: a limit of 10 s reads "no answer within 10000 ms".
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
    : _socket(std::move(socket)),
      _address(std::move(address)),
      _calls({.timedOut =
                  [](core::Completer<json>& answer, const CallLabel& call,
                     std::chrono::milliseconds timeout) {
                    const auto text = QStringLiteral("DevTools call %1 got no answer within %2 ms")
                                          .arg(call.method)
                                          .arg(timeout.count());
                    // TimeoutError is a DevToolsError, so callers that catch the base class get
                    // both this failure and the one for a closed connection.
                    answer.fail(std::make_exception_ptr(TimeoutError(text.toStdString())));
                  },
              .closed =
                  [](core::Completer<json>& answer, const CallLabel& call) {
                    const auto text = "DevTools connection closed (" + call.method + ")";
                    answer.fail(std::make_exception_ptr(DevToolsError(text.toStdString())));
                  }}) {
  connect(_socket.get(), &QWebSocket::textMessageReceived, this, &Connection::handleMessage);
  connect(_socket.get(), &QWebSocket::disconnected, this, &Connection::handleDisconnected);
}

Connection::~Connection() {
  // The signals are cut first, so that abort cannot call back into this object. The direct call
  // below then fails the waiting calls and tells the close listeners while the members still
  // exist.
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

void Connection::write(int id, const QString& method, json params, const QString& sessionId) {
  json message{{"id", id}, {"method", method.toStdString()}, {"params", std::move(params)}};
  // A command without a session id is addressed to the browser itself, as with Target.getTargets.
  if (!sessionId.isEmpty()) message["sessionId"] = sessionId.toStdString();
  _socket->sendTextMessage(QString::fromStdString(message.dump()));
}

void Connection::post(const QString& method, json params, const QString& sessionId) {
  // No call is filed, so the caller learns neither the result nor a refusal, and while
  // disconnected the command is dropped where send would throw. The number comes from the counter
  // send uses, so a reply to it cannot be taken for another call's.
  if (isConnected()) write(_nextId++, method, std::move(params), sessionId);
}

QCoro::Task<json> Connection::send(QString method, json params, QString sessionId,
                                   std::chrono::milliseconds timeout) {
  if (!isConnected()) {
    throw DevToolsError(("DevTools connection is closed (" + method + ")").toStdString());
  }
  const int id = _nextId++;
  // Filed before the write, so that an answer or a disconnect finds the call waiting however soon
  // it comes. The label keeps the method for error texts and the session for failSession.
  auto answer = _calls.call(id, {method, sessionId}, timeout);
  write(id, method, std::move(params), sessionId);
  co_return co_await std::move(answer);
}

void Connection::handleMessage(const QString& text) {
  // With exceptions off, malformed text parses to a discarded value, which is not an object and so
  // ends in the warning below.
  auto message = json::parse(text.toStdString(), nullptr, /*allow_exceptions=*/false);
  if (!message.is_object()) {
    qCWarning(lcDevTools) << "unreadable DevTools message of" << text.size() << "characters";
    return;
  }
  if (auto id = message.find("id"); id != message.end() && id->is_number_integer()) {
    // An id nobody waits for was posted, or given up after its time-out.
    if (auto error = message.find("error"); error != message.end()) {
      const auto reason = QString::fromStdString(error->value("message", "failed"));
      // For example, an error reply with id 7 and the message "No target with given id found"
      // fails call 7 with that text as its reason, which callers can compare.
      _calls.fail(id->get<int>(), [&](const CallLabel& call) {
        return std::make_exception_ptr(CommandRefusedError(call.method, reason));
      });
    } else {
      // A reply without a result still completes its call, with an empty object.
      _calls.answer(id->get<int>(), message.value("result", json::object()));
    }
    return;
  }
  ProtocolEvent event{QString::fromStdString(message.value("method", "")),
                      message.value("params", json::object()),
                      QString::fromStdString(message.value("sessionId", ""))};
  // The detached session is named in the parameters, while an empty sessionId on the event itself
  // means that it came from the browser level. Its calls are failed before the listeners hear of
  // the event.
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
  _calls.failWhere([&](const CallLabel& call) { return call.sessionId == sessionId; },
                   [](const CallLabel& call) {
                     const auto text = "The tab closed before answering " + call.method;
                     return std::make_exception_ptr(TargetClosedError(text.toStdString()));
                   });
}

void Connection::handleDisconnected() {
  // This runs on every pass, while the flag below lets the listeners be told once, even when the
  // destructor follows an earlier disconnect.
  _calls.close();
  if (std::exchange(_closedAnnounced, true)) return;
  qCDebug(lcDevTools) << "DevTools connection closed" << _address.toString();
  core::ListenerList<>::callEach(_closed.snapshot());
}

}  // namespace lumra::whatsapp::cdp
