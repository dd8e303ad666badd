#pragma once

#include <QCoroTask>
#include <QString>
#include <chrono>
#include <memory>
#include <vector>

#include "whatsapp/client/cdp/browser_process.h"
#include "whatsapp/client/cdp/connection.h"
#include "whatsapp/client/cdp/page.h"

namespace lumra::whatsapp::cdp {

// One open tab as the browser lists it.
struct PageTarget {
  QString targetId;
  QString url;
  bool attached = false;  // some DevTools client holds a session on it
};

// A Chromium driven over the DevTools protocol: one we started, or one already running that we
// reach by its stored DevTools address. Dropping or disconnecting it leaves the browser running
// for a later `connect`; only `close` ends it. Lives on the thread that created it (any thread
// with an event loop), with its connection and pages.
class Browser {
 public:
  static constexpr std::chrono::milliseconds kConnectTimeout = 10s;
  static constexpr std::chrono::milliseconds kCloseGrace = 5s;

  // Starts the browser headless and connects to the DevTools address it announces.
  static QCoro::Task<std::unique_ptr<Browser>> launch(LaunchOptions options,
                                                      BrowserProcess::Spawned spawned = {});
  // Connects to a running browser, e.g. at the address an earlier launch stored.
  static QCoro::Task<std::unique_ptr<Browser>> connect(
      QString address, std::chrono::milliseconds timeout = kConnectTimeout);
  ~Browser();
  Browser(const Browser&) = delete;
  Browser& operator=(const Browser&) = delete;

  // The browser's DevTools WebSocket address, to be stored for a later `connect`.
  QString address() const;
  bool isConnected() const;
  // The process id of a browser we launched; 0 for one we only connected to.
  qint64 processId() const;

  // The browser's open tabs. Listing opens no session.
  QCoro::Task<std::vector<PageTarget>> pageTargets();
  // Opens a session on a listed tab; TargetClosedError when the tab closed since the listing.
  QCoro::Task<std::shared_ptr<Page>> attach(PageTarget target);
  QCoro::Task<std::shared_ptr<Page>> newPage();
  // Closes a tab and returns once it is gone; a tab gone already counts as closed.
  QCoro::Task<> closeTarget(QString targetId);

  // Drops the connection; the browser and its tabs keep running. Its pages are closed to us.
  void disconnect();
  // Ends the browser; a browser we started is gone, helpers and all, when this returns.
  QCoro::Task<> close();

 private:
  Browser(std::unique_ptr<Connection> connection, std::unique_ptr<BrowserProcess> process);
  static QCoro::Task<std::unique_ptr<Browser>> attachTo(std::unique_ptr<Connection> connection,
                                                        std::unique_ptr<BrowserProcess> process);

  std::unique_ptr<Connection> _connection;
  std::unique_ptr<BrowserProcess> _process;
};

}  // namespace lumra::whatsapp::cdp
