#pragma once

#include <QUrl>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "testing/loopback_server/loopback_server.h"

namespace lumra::testing {

// How the page plays an account of its own, as the local run has it.
struct FakeWhatsappPageOptions {
  // Loaded into the page once it is signed in: {"me", "contacts": [...], "chats": [{...,
  // "messages": [...]}]} with the fields of `window.fake`'s addContact, addChat and addMessage
  // (a message's "media" those of addMedia, its "reactions" {"emoji", "sender"}).
  nlohmann::json account = nullptr;
  // Where the server keeps the pairing, which then outlives the page's origin (its port); in
  // the page's own storage when empty.
  QString pairingFile;
  // Where the server keeps the user's sends, one JSON line each, which the page adds to the
  // account's chats when it loads them; not kept when empty.
  QString sentFile;
  // The page pairs itself this long after it first shows its QR code or, with
  // `pairOnceQrShown`, after `qrShown()`: when the app first showed the code to the user. A
  // page its sign-out reloaded pairs only once the app showed a code after that, as a phone
  // scans only a code on screen: the app may be about to replace it.
  std::optional<std::chrono::milliseconds> pairAfter;
  bool pairOnceQrShown = false;
};

// The stand-in WhatsApp web client, served on 127.0.0.1 from the moment it is constructed.
// Its page offers `window.fake`, the controls tests drive.
class FakeWhatsappPage {
 public:
  explicit FakeWhatsappPage(FakeWhatsappPageOptions options = {});
  ~FakeWhatsappPage();

  // The page, with `query` (e.g. "version=2.2412.54") when given.
  QUrl url(const QString& query = QString()) const;

  // A file of the page's own server, such as a profile picture.
  void serve(const std::string& path, std::string body) { _server.serve(path, std::move(body)); }
  std::vector<std::string> requestedPaths() const { return _server.requestedPaths(); }

  // The app has shown a QR code of the page to the user (see `pairOnceQrShown`).
  void qrShown() { ++*_qrShown; }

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
  std::shared_ptr<std::atomic_int> _qrShown = std::make_shared<std::atomic_int>(0);
  LoopbackServer _server;
};

}  // namespace lumra::testing
