#pragma once

#include <httplib.h>

#include <QUrl>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace lumra::testing {

// An HTTP server on 127.0.0.1 and a free port, serving from its own thread. Register routes
// on `routes()` before `start()`; every request is recorded once answered.
class LoopbackServer {
 public:
  struct Request {
    std::string method;
    std::string path;
    std::string body;
  };

  LoopbackServer() {
    // One request per connection, so that stopping never waits out an idle keep-alive.
    _server.set_keep_alive_max_count(1);
    // After routing, when the body has been read.
    _server.set_post_routing_handler([this](const httplib::Request& request, httplib::Response&) {
      std::lock_guard lock(_mutex);
      _requests.push_back({request.method, request.path, request.body});
    });
  }
  ~LoopbackServer() {
    _server.stop();
    if (_thread.joinable()) _thread.join();
  }

  httplib::Server& routes() { return _server; }

  void start() {
    _port = _server.bind_to_any_port("127.0.0.1");
    _thread = std::thread([this] { _server.listen_after_bind(); });
    // A stop before the accept loop runs would be lost and the join would hang.
    while (!_server.is_running()) std::this_thread::yield();
  }

  QUrl url(const QString& path = QString()) const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(_port).arg(path));
  }

  std::vector<Request> requests() const {
    std::lock_guard lock(_mutex);
    return _requests;
  }

 private:
  httplib::Server _server;
  std::thread _thread;
  int _port = 0;
  mutable std::mutex _mutex;
  std::vector<Request> _requests;
};

}  // namespace lumra::testing
