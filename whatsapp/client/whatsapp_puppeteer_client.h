#pragma once

#include <QCoroTask>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

#include "core/completer.h"
#include "core/observable.h"
#include "platform/process/process_runner.h"
#include "whatsapp/client/cdp/browser.h"
#include "whatsapp/client/launched_browsers.h"
#include "whatsapp/client/local_auth.h"
#include "whatsapp/client/puppeteer_local_storage_sqlite.h"
#include "whatsapp/client/shared_run.h"
#include "whatsapp/client/whatsapp_event.h"
#include "whatsapp/client/whatsapp_options.h"
#include "whatsapp/models/message_media.h"

namespace lumra::whatsapp {

// Drives the WhatsApp web client in a headless Chromium: launches the browser or reconnects to
// the one at the stored DevTools address, opens the web client in one page, injects the page
// scripts, turns the page's callbacks into events, relaunches the page when it is no longer
// usable and signs out. Lives on the WhatsApp worker's thread.
class WhatsappPuppeteerClient {
 public:
  using Listener = std::function<void(const WhatsappEvent&)>;

  static constexpr std::chrono::milliseconds kRelaunchTimeout{10'000};
  static constexpr std::chrono::milliseconds kLogoutNavigationWait{5'000};
  static constexpr int kLaunchAttempts = 3;
  static constexpr int kLoadMeAttempts = 302;
  static constexpr std::chrono::milliseconds kLoadMePause{100};
  static constexpr int kSignOutPolls = 20;
  static constexpr std::chrono::milliseconds kSignOutPollPause{50};

  WhatsappPuppeteerClient(WhatsappOptions options, PuppeteerLocalStorageSqlite& store,
                          platform::ProcessRunner& processes);
  ~WhatsappPuppeteerClient();
  WhatsappPuppeteerClient(const WhatsappPuppeteerClient&) = delete;
  WhatsappPuppeteerClient& operator=(const WhatsappPuppeteerClient&) = delete;

  // Every event, synchronously, in emission order.
  core::Subscription listen(Listener listener);

  // Profile, browser, page and the first injection; returns before or during the sign-in.
  QCoro::Task<> initialize();
  // Relaunches first when the page is closed or a sign-out is pending, and once more when the
  // page turns out to have closed before the script was sent. `mayStart` is asked right before
  // the script goes to the page; no keeps it from ever running there.
  QCoro::Task<nlohmann::json> evaluateSafely(QString script, nlohmann::json args,
                                             cdp::Page::StartGate mayStart = {});
  // Relaunches when the page is not signed in and injected.
  QCoro::Task<> checkConnection();
  // Ends the browser, and every other browser of ours still running on the profile; a browser
  // still starting is ended at once rather than awaited.
  QCoro::Task<> destroy();
  // Signs the page out and deletes the profile.
  QCoro::Task<> logout();
  // The worker ends: the DevTools connection closes, so that every task waiting on it fails at
  // once, and from now on nothing relaunches the page, connects or launches a browser.
  void retire();
  // Whether a launch is on its way; once retired, it ends the browser it started.
  bool isLaunching() const;
  // Has the current page download the message's media and writes it into `directory`;
  // NotFoundError "Message media not found" when the page has none to give.
  QCoro::Task<MessageMediaModel> downloadMessageMedia(QString messageId, QString directory);

 private:
  void emitEvent(WhatsappEvent event);
  void throwIfRetired() const;
  std::function<void(WhatsappEvent)> report();

  QCoro::Task<std::unique_ptr<cdp::Browser>> getBrowser();
  QCoro::Task<bool> isOurBrowser(QString address);
  QCoro::Task<std::unique_ptr<cdp::Browser>> launch();
  QCoro::Task<> openPage();
  QCoro::Task<> inject(std::shared_ptr<cdp::Page> page);
  QCoro::Task<> exposeAuthFunctions(std::shared_ptr<cdp::Page> page);
  QCoro::Task<nlohmann::json> onAuthAppStateChanged(nlohmann::json args);
  QCoro::Task<nlohmann::json> onLogout();
  QCoro::Task<nlohmann::json> onAppStateHasSynced();
  QCoro::Task<> synced(std::shared_ptr<cdp::Page> page);
  QCoro::Task<> loadMe(std::shared_ptr<cdp::Page> page);
  void onFrameNavigated(const QString& url);
  QCoro::Task<> completeLogout();
  QCoro::Task<> afterNavigation(QString url, std::shared_ptr<cdp::Page> page);
  QCoro::Task<bool> connectionTest();
  QCoro::Task<> relaunch();
  QCoro::Task<> relaunchNow();

  WhatsappOptions _options;
  PuppeteerLocalStorageSqlite& _store;
  std::optional<LocalAuth> _authStrategy;
  platform::ProcessRunner& _processes;
  std::optional<LaunchedBrowsers> _launched;
  std::unique_ptr<cdp::Browser> _browser;
  std::shared_ptr<cdp::Page> _pupPage;
  bool _logoutPending = false;
  bool _retired = false;
  // Settled once the latest launch attempt knows whether it got a browser.
  std::optional<core::Completer<>> _launching;
  // The process that attempt started, from its spawn on.
  qint64 _launchingPid = 0;
  // The readiness the current relaunch waits for.
  std::optional<core::Completer<>> _relaunchSettled;
  core::Subscription _frameNavigations;
  core::ListenerList<WhatsappEvent> _events;
  SharedRun _relaunch;
  SharedRun _sync;
};

}  // namespace lumra::whatsapp
