#pragma once

#include <QUrl>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "testing/loopback_server/loopback_server.h"

namespace lumra::testing {

// The stand-in WhatsApp web client, served on 127.0.0.1 from the moment it is constructed.
// Its page offers `window.fake`, the controls tests drive.
class FakeWhatsappPage {
 public:
  FakeWhatsappPage();
  ~FakeWhatsappPage();

  // The page, with `query` (e.g. "version=2.2412.54") when given.
  QUrl url(const QString& query = QString()) const;

  // A file of the page's own server, such as a profile picture.
  void serve(const std::string& path, std::string body) { _server.serve(path, std::move(body)); }
  std::vector<std::string> requestedPaths() const { return _server.requestedPaths(); }

  // While held, the page's script is not served: a page loading it does not finish loading.
  void holdScript();
  void releaseScript();

 private:
  struct Hold {
    std::mutex mutex;
    std::condition_variable released;
    bool held = false;
  };

  std::shared_ptr<Hold> _hold = std::make_shared<Hold>();
  LoopbackServer _server;
};

}  // namespace lumra::testing
