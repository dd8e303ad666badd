#pragma once

#include <QObject>
#include <chrono>
#include <memory>
#include <vector>

#include "whatsapp/client/cdp/browser_process.h"
#include "whatsapp/client/cdp/connection.h"
#include "whatsapp/client/cdp/page.h"

namespace lumra::whatsapp::cdp {

// A Chromium driven over the DevTools protocol: one we started, or one already running that we
// reach by its stored DevTools address.
class Browser : public QObject {
  Q_OBJECT

 public:
  static constexpr std::chrono::milliseconds kConnectTimeout = 10s;
  static constexpr std::chrono::milliseconds kCloseGrace = 5s;

  // Starts the browser headless and connects to the DevTools address it announces.
  static QCoro::Task<std::unique_ptr<Browser>> launch(LaunchOptions options);
  // Connects to a running browser, e.g. at the address an earlier launch stored.
  static QCoro::Task<std::unique_ptr<Browser>> connect(
      QString address, std::chrono::milliseconds timeout = kConnectTimeout);
  ~Browser() override;

  // The browser's DevTools WebSocket address, to be stored for a later `connect`.
  QString address() const;
  bool isConnected() const;

  // The browser's open tabs.
  QCoro::Task<std::vector<std::shared_ptr<Page>>> pages();
  QCoro::Task<std::shared_ptr<Page>> newPage();

  // Ends the browser; a browser we started is gone, helpers and all, when this returns.
  QCoro::Task<> close();

 private:
  Browser(std::unique_ptr<Connection> connection, std::unique_ptr<BrowserProcess> process);
  static QCoro::Task<std::unique_ptr<Browser>> attach(std::unique_ptr<Connection> connection,
                                                      std::unique_ptr<BrowserProcess> process);

  std::unique_ptr<Connection> _connection;
  std::unique_ptr<BrowserProcess> _process;
};

}  // namespace lumra::whatsapp::cdp
