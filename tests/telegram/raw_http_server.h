#pragma once

#include <QByteArray>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <memory>
#include <vector>

namespace lumra::testing {

// A TCP server on 127.0.0.1 that answers every request with exactly the bytes given, and then
// stays silent with the connection open: for answers a real HTTP server would not give (no
// reason phrase, a body that stops). Empty bytes: it never answers. GUI thread.
class RawHttpServer {
 public:
  explicit RawHttpServer(QByteArray answer);

  QUrl url(const QString& path = "/file") const;
  // Requests whose answer has gone out.
  int answered() const { return _answered; }

 private:
  QByteArray _answer;
  QTcpServer _server;
  std::vector<std::unique_ptr<QTcpSocket>> _connections;
  int _answered = 0;
};

}  // namespace lumra::testing
