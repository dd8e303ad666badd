#include "testing/loopback_server/loopback_server.h"

#include <QHostAddress>
#include <QTcpServer>
#include <stdexcept>

namespace lumra::testing {

LoopbackServer::LoopbackServer() {
  // One request per connection, so that stopping never waits out an idle keep-alive.
  _server.set_keep_alive_max_count(1);
  // After routing, when the body has been read.
  _server.set_post_routing_handler([this](const httplib::Request& request, httplib::Response&) {
    std::lock_guard lock(_mutex);
    _requests.push_back({request.method, request.path, request.body});
  });
}

LoopbackServer::~LoopbackServer() {
  stop();
}

void LoopbackServer::serve(const std::string& path, std::string body, bool announceLength) {
  std::lock_guard lock(_mutex);
  _served[path] = {std::move(body), announceLength};
}

void LoopbackServer::answerServed(const httplib::Request& request, httplib::Response& response) {
  std::shared_ptr<const std::string> body;
  bool announceLength = true;
  {
    std::lock_guard lock(_mutex);
    const auto found = _served.find(request.path);
    if (found == _served.end()) {
      response.status = 404;
      return;
    }
    body = std::make_shared<const std::string>(found->second.bytes);
    announceLength = found->second.announceLength;
  }
  if (announceLength) {
    response.set_content(*body, "application/octet-stream");
    return;
  }
  response.set_chunked_content_provider(
      "application/octet-stream", [body](size_t offset, httplib::DataSink& sink) {
        const size_t chunk = std::min<size_t>(64 * 1024, body->size() - offset);
        if (chunk > 0) sink.write(body->data() + offset, chunk);
        if (offset + chunk >= body->size()) sink.done();
        return true;
      });
}

void LoopbackServer::start(int port) {
  // Last, so that every route registered before wins.
  _server.Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
    answerServed(request, response);
  });
  if (port == 0)
    _port = _server.bind_to_any_port("127.0.0.1");
  else if (_server.bind_to_port("127.0.0.1", port))
    _port = port;
  if (_port <= 0)
    throw std::runtime_error("Nothing can listen on 127.0.0.1:" + std::to_string(port));
  // The socket already listens: connections wait in its backlog until the loop runs.
  _thread = std::thread([this] { _server.listen_after_bind(); });
  // A stop before the accept loop runs would be lost and the join would hang.
  while (!_server.is_running()) std::this_thread::yield();
}

void LoopbackServer::stop() {
  _server.stop();
  if (_thread.joinable()) _thread.join();
}

QUrl LoopbackServer::url(const QString& path) const {
  return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(_port).arg(path));
}

std::vector<LoopbackServer::Request> LoopbackServer::requests() const {
  std::lock_guard lock(_mutex);
  return _requests;
}

std::vector<std::string> LoopbackServer::requestedPaths() const {
  std::vector<std::string> paths;
  for (auto& request : requests()) paths.push_back(std::move(request.path));
  return paths;
}

QUrl refusingUrl(const QString& path) {
  QTcpServer probe;
  probe.listen(QHostAddress::LocalHost);
  const auto port = probe.serverPort();
  probe.close();
  return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(path));
}

}  // namespace lumra::testing
