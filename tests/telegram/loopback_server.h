#pragma once

#include <QString>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
}

namespace lumra::testing {

// An HTTP server on 127.0.0.1 with a free port, serving fixed bodies by path and recording
// the paths it was asked for. Unknown paths answer 404.
class LoopbackServer {
 public:
  LoopbackServer();
  ~LoopbackServer();

  QString baseUrl() const;
  // Without `announceLength` the body goes out in chunks with no Content-Length.
  void serve(const std::string& path, std::string body, bool announceLength = true);
  std::vector<std::string> requests() const;

 private:
  struct Route {
    std::string body;
    bool announceLength;
  };

  std::unique_ptr<httplib::Server> _server;
  int _port = 0;
  std::thread _thread;
  mutable std::mutex _mutex;
  std::map<std::string, Route> _routes;
  std::vector<std::string> _requests;
};

}  // namespace lumra::testing
