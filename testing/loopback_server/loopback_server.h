#pragma once

#include <httplib.h>

#include <QString>
#include <QUrl>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace lumra::testing {

// An HTTP server on 127.0.0.1, serving from its own thread. Routes go on `routes()` before
// `start()`; fixed bodies can be added with `serve()` at any time. Every request is recorded.
class LoopbackServer {
 public:
  struct Request {
    std::string method;
    std::string path;
    std::string body;
  };

  LoopbackServer();
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  httplib::Server& routes() { return _server; }
  // GET `path` answers `body`; without `announceLength` it goes out in chunks with no
  // Content-Length. Paths neither routed nor served answer 404.
  void serve(const std::string& path, std::string body, bool announceLength = true);
  // GET `path` answers the bytes of `file` as they are then, read from disk as they go out, so
  // that a large body is never held in memory. A file that cannot be read answers 404.
  void serveFile(const std::string& path, const QString& file);

  // Listens on `port`, or on a port of the system's choosing when it is 0.
  void start(int port = 0);
  void stop();

  int port() const { return _port; }
  QUrl url(const QString& path = QString()) const;
  // In arrival order, once answered.
  std::vector<Request> requests() const;
  std::vector<std::string> requestedPaths() const;

 private:
  struct Body {
    // Shared with the transfers under way, so that none copies it.
    std::shared_ptr<const std::string> bytes;
    bool announceLength = true;
    // When set, the body is this file's and `bytes` is unused.
    QString file;
  };

  void answerServed(const httplib::Request& request, httplib::Response& response);

  httplib::Server _server;
  std::thread _thread;
  int _port = 0;
  mutable std::mutex _mutex;
  std::map<std::string, Body> _served;
  std::vector<Request> _requests;
};

// An address on 127.0.0.1 where nothing listens: connecting is refused.
QUrl refusingUrl(const QString& path = QString());

}  // namespace lumra::testing
