/*
 * Acts as a minimal HTTP server that keeps the first GET of the root path as the sign-in redirect.
 * The constructor starts listening, accept hooks up each connection and read collects its bytes
 * until the request head is complete. A stored redirect or giveUp then emits ended, which wakes
 * waitForRedirect.
 */
#include "core/auth/loopback_redirect_receiver.h"

#include <QTcpSocket>

#include "core/errors.h"
#include "core/next_emission.h"

namespace lumra::core {

namespace {

// Bounds what one connection can make _pending hold: above 16384 bytes it is aborted.
constexpr qsizetype kMaxRequestHead = 16 * 1024;

void answer(QTcpSocket* socket, const QByteArray& status, const QByteArray& text) {
  const QByteArray body = "<!doctype html><meta charset=utf-8><title>Lumra</title><p>" + text;
  socket->write("HTTP/1.1 " + status + "\r\nContent-Type: text/html; charset=utf-8\r\n" +
                "Content-Length: " + QByteArray::number(body.size()) +
                "\r\nConnection: close\r\n\r\n" + body);
  // Unlike abort, this still sends the buffered answer before it closes.
  socket->disconnectFromHost();
}

}  // namespace

LoopbackRedirectReceiver::LoopbackRedirectReceiver() {
  connect(&_server, &QTcpServer::newConnection, this, &LoopbackRedirectReceiver::accept);
  if (!_server.listen(QHostAddress::LocalHost, 0))
    throw StateError("Cannot listen for the sign-in redirect: " +
                     _server.errorString().toStdString());
}

QUrl LoopbackRedirectReceiver::redirectUri() const {
  return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(_server.serverPort()));
}

QCoro::Task<std::optional<QUrl>> LoopbackRedirectReceiver::waitForRedirect(
    std::chrono::milliseconds timeout) {
  // The outcome may already be there, and ended is not emitted again, so waiting now would run
  // into the timeout.
  if (!_redirect && !_givenUp) {
    auto arrival = nextEmission(this, &LoopbackRedirectReceiver::ended, timeout);
    if (!co_await arrival) throw Error("Google sign-in was not completed in time");
  }
  co_return std::optional<QUrl>(_redirect);  // a copy: co_return would move the member out
}

void LoopbackRedirectReceiver::giveUp() {
  if (_redirect || _givenUp) return;
  _givenUp = true;
  _server.close();
  Q_EMIT ended();
}

void LoopbackRedirectReceiver::accept() {
  while (QTcpSocket* socket = _server.nextPendingConnection()) {
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
      _pending.remove(socket);
      socket->deleteLater();
    });
  }
}

void LoopbackRedirectReceiver::read(QTcpSocket* socket) {
  // A head may arrive in several pieces, so each socket gathers its own. The reference points into
  // the hash and is invalid once the entry is removed.
  QByteArray& head = _pending[socket];
  head += socket->readAll();
  if (head.size() > kMaxRequestHead) {
    _pending.remove(socket);
    socket->abort();
    return;
  }
  if (!head.contains("\r\n\r\n")) return;
  const QList<QByteArray> requestLine = head.left(head.indexOf("\r\n")).split(' ');
  _pending.remove(socket);
  // A connection opened before the wait was given up.
  if (_givenUp) {
    socket->abort();
    return;
  }
  // "GET /?code=x HTTP/1.1" splits into three parts; any other count gives an empty URL, whose
  // empty path leads to the 404 below.
  const QUrl target = requestLine.size() == 3 ? QUrl::fromEncoded(requestLine[1]) : QUrl();
  // Browsers also ask for things like /favicon.ico, which must not be taken for the redirect.
  if (requestLine[0] != "GET" || target.path() != "/") {
    answer(socket, "404 Not Found", "Not found.");
    return;
  }
  answer(socket, "200 OK", "You can close this tab and return to Lumra.");
  QUrl url = redirectUri();
  // The query stays percent-encoded, so its reader decodes each value just once.
  url.setQuery(target.query(QUrl::FullyEncoded), QUrl::StrictMode);
  // A reloaded page is answered too, but the first redirect stands.
  if (_redirect) return;
  _redirect = url;
  Q_EMIT ended();
}

}  // namespace lumra::core
