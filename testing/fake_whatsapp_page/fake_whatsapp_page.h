#pragma once

#include <QUrl>

#include "testing/loopback_server/loopback_server.h"

namespace lumra::testing {

// The stand-in WhatsApp web client, served on 127.0.0.1 from the moment it is constructed.
// Its page offers `window.fake`, the controls tests drive.
class FakeWhatsappPage {
 public:
  FakeWhatsappPage();

  // The page, with `query` (e.g. "version=2.2412.54") when given.
  QUrl url(const QString& query = QString()) const;

 private:
  LoopbackServer _server;
};

}  // namespace lumra::testing
