/*
 * Gathers the bytes of each connection until they end in an empty line, then writes the fixed
 * answer and counts it, all through Qt signals on the thread that owns the server.
 */
#include "raw_http_server.h"

#include <stdexcept>

namespace lumra::testing {

RawHttpServer::RawHttpServer(QByteArray answer) : _answer(std::move(answer)) {
  if (!_server.listen(QHostAddress::LocalHost)) throw std::runtime_error("cannot listen");
  QObject::connect(&_server, &QTcpServer::newConnection, &_server, [this] {
    // One signal can stand for several waiting connections, so the loop takes them until none is
    // left. The vector owns the sockets and is destroyed before the server, their Qt parent, so
    // none is deleted twice.
    while (QTcpSocket* socket = _server.nextPendingConnection()) {
      _connections.emplace_back(socket);
      QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
        // A GET ends with an empty line.
        const QByteArray seen = socket->property("seen").toByteArray() + socket->readAll();
        // A request may arrive in pieces, so what has been read is kept on the socket and the end
        // is looked for in the whole, not in the latest piece.
        socket->setProperty("seen", seen);
        if (!seen.endsWith("\r\n\r\n") || _answer.isEmpty()) return;
        socket->write(_answer);
        socket->flush();
        ++_answered;
      });
    }
  });
}

// listen() was given no port, so the system picked a free one and it has to be asked for here.
QUrl RawHttpServer::url(const QString& path) const {
  return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(_server.serverPort()).arg(path));
}

}  // namespace lumra::testing
