/*
 * Serves the registered bodies over HTTP from a thread of its own. The constructor installs one
 * handler for all GET paths, binds a free port and starts the loop. Routes and recorded requests
 * are shared with the test's thread, so both are reached under the mutex.
 */
#include "loopback_server.h"

#include <httplib.h>

namespace lumra::testing {

LoopbackServer::LoopbackServer() : _server(std::make_unique<httplib::Server>()) {
  // One request per connection, so that stopping never waits for an idle keep-alive.
  _server->set_keep_alive_max_count(1);
  _server->Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
    std::lock_guard lock(_mutex);
    _requests.push_back(request.path);
    auto found = _routes.find(request.path);
    if (found == _routes.end()) {
      response.status = 404;
      response.set_content("<html>Not Found</html>", "text/html");
      return;
    }
    if (found->second.announceLength) {
      response.set_content(found->second.body, "application/octet-stream");
      return;
    }
    // A copy, because the chunks are sent after the handler has released the lock, when the route
    // may be replaced.
    auto body = std::make_shared<std::string>(found->second.body);
    response.set_chunked_content_provider(
        "application/octet-stream", [body](size_t offset, httplib::DataSink& sink) {
          // At most 64 KiB per call: 100000 bytes go out as 65536 and then 34464.
          const size_t chunk = std::min<size_t>(64 * 1024, body->size() - offset);
          if (chunk > 0) sink.write(body->data() + offset, chunk);
          if (offset + chunk >= body->size()) sink.done();
          return true;
        });
  });
  _port = _server->bind_to_any_port("127.0.0.1");
  // Bound and listening already: requests wait in the backlog until the loop accepts them.
  _thread = std::thread([this] { _server->listen_after_bind(); });
}

LoopbackServer::~LoopbackServer() {
  // Stopping ends the loop; joining first would wait forever.
  _server->stop();
  _thread.join();
}

QString LoopbackServer::baseUrl() const {
  return QStringLiteral("http://127.0.0.1:%1").arg(_port);
}

void LoopbackServer::serve(const std::string& path, std::string body, bool announceLength) {
  std::lock_guard lock(_mutex);
  _routes[path] = {std::move(body), announceLength};
}

std::vector<std::string> LoopbackServer::requests() const {
  std::lock_guard lock(_mutex);
  return _requests;
}

}  // namespace lumra::testing
