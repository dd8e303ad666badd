#include "testing/loopback_server/loopback_server.h"

#include <QFile>
#include <QHostAddress>
#include <QTcpServer>
#include <stdexcept>

namespace lumra::testing {

namespace {

// Requests served at once; more wait their turn. The library's default, a thread per core,
// idles at a stack and allocator state each in every server of a test or the local run.
constexpr size_t kWorkers = 4;
constexpr size_t kChunkBytes = 64 * 1024;
constexpr auto kContentType = "application/octet-stream";

}  // namespace

LoopbackServer::LoopbackServer() {
  // One request per connection, so that stopping never waits out an idle keep-alive.
  _server.set_keep_alive_max_count(1);
  _server.new_task_queue = [] { return new httplib::ThreadPool(kWorkers); };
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
  _served[path] = {std::make_shared<const std::string>(std::move(body)), announceLength, {}};
}

void LoopbackServer::serveFile(const std::string& path, const QString& file) {
  std::lock_guard lock(_mutex);
  _served[path] = {nullptr, true, file};
}

void LoopbackServer::answerServed(const httplib::Request& request, httplib::Response& response) {
  Body body;
  {
    std::lock_guard lock(_mutex);
    const auto found = _served.find(request.path);
    if (found == _served.end()) {
      response.status = 404;
      return;
    }
    body = found->second;
  }
  if (!body.file.isEmpty()) {
    auto file = std::make_shared<QFile>(body.file);
    if (!file->open(QIODevice::ReadOnly)) {
      response.status = 404;
      return;
    }
    response.set_content_provider(
        static_cast<size_t>(file->size()), kContentType,
        [file](size_t offset, size_t length, httplib::DataSink& sink) {
          if (!file->seek(static_cast<qint64>(offset))) return false;
          const auto chunk = file->read(static_cast<qint64>(std::min(length, kChunkBytes)));
          return !chunk.isEmpty() && sink.write(chunk.constData(), chunk.size());
        });
    return;
  }
  const auto bytes = body.bytes;
  if (body.announceLength) {
    response.set_content(*bytes, kContentType);
    return;
  }
  response.set_chunked_content_provider(
      kContentType, [bytes](size_t offset, httplib::DataSink& sink) {
        const size_t chunk = std::min(kChunkBytes, bytes->size() - offset);
        if (chunk > 0) sink.write(bytes->data() + offset, chunk);
        if (offset + chunk >= bytes->size()) sink.done();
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
