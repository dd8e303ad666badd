#pragma once

#include <httplib.h>

#include <QHostAddress>
#include <QString>
#include <QTcpServer>
#include <thread>

namespace lumra::testing {

// cpp-httplib on 127.0.0.1 with a port of the system's choosing, served from its own thread.
// Routes are registered through http() before the first request.
class LoopbackServer {
 public:
  LoopbackServer() {
    _port = _server.bind_to_any_port("127.0.0.1");
    _thread = std::thread([this] { _server.listen_after_bind(); });
    // stop() before the loop runs would leave the loop running forever.
    while (!_server.is_running()) std::this_thread::yield();
  }
  ~LoopbackServer() { stop(); }

  httplib::Server& http() { return _server; }
  QString url(const QString& path) const {
    return QStringLiteral("http://127.0.0.1:%1%2").arg(_port).arg(path);
  }
  void stop() {
    _server.stop();
    if (_thread.joinable()) _thread.join();
  }

 private:
  httplib::Server _server;
  int _port = 0;
  std::thread _thread;
};

// An address on 127.0.0.1 where nothing listens: connecting is refused.
inline QString refusingUrl(const QString& path) {
  QTcpServer probe;
  probe.listen(QHostAddress::LocalHost);
  const auto port = probe.serverPort();
  probe.close();
  return QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(path);
}

}  // namespace lumra::testing
