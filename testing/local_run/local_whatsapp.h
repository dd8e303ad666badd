#pragma once

#include <chrono>
#include <memory>
#include <vector>

#include "app/root_dependency.h"
#include "testing/fake_whatsapp_page/fake_whatsapp_page.h"
#include "testing/loopback_server/loopback_server.h"
#include "testing/seeded_modules/seeded_modules.h"
#include "whatsapp/module/whatsapp_chat_module.h"

namespace lumra::testing {

// The local run's WhatsApp: the real module driving the browser against the fake page, which
// plays the seed's WhatsApp chats, pairs itself `pairAfter` after its first QR code and keeps
// the pairing, the account's first start and the user's sends in the app's support folder (the
// page's port, and so its own storage, changes with every run). The browser comes from a loopback
// host as a disk image wrapping the system's Chromium, so that a first run shows the download. Both
// servers start with the first module and serve until this is destroyed.
class LocalWhatsapp {
 public:
  // `heldHalfway`: the browser's transfer stops at half its bytes until this is destroyed.
  enum class BrowserDownload { whole, heldHalfway };
  // `fromQrShown`: `pairAfter` counts from when a WhatsApp sign-in view of the app first shows
  // the QR code, not from the page's.
  enum class PairingClock { fromPage, fromQrShown };

  LocalWhatsapp(std::vector<SeedDialog> seed, std::chrono::milliseconds pairAfter,
                BrowserDownload download = BrowserDownload::whole,
                PairingClock pairing = PairingClock::fromPage);
  ~LocalWhatsapp();

  std::unique_ptr<whatsapp::WhatsappChatModule> module(app::RootDependency& scope);

 private:
  struct Servers;

  void start();

  std::vector<SeedDialog> _seed;
  std::chrono::milliseconds _pairAfter;
  BrowserDownload _download;
  PairingClock _pairing;
  std::unique_ptr<Servers> _servers;
};

}  // namespace lumra::testing
