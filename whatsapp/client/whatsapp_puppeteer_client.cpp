#include "whatsapp/client/whatsapp_puppeteer_client.h"

#include <QCoroTimer>
#include <QDir>
#include <QFile>
#include <QUrl>
#include <filesystem>

#include "core/await_all.h"
#include "core/errors.h"
#include "core/fire_and_forget.h"
#include "core/wait_with_deadline.h"
#include "whatsapp/client/cdp/browser_process.h"
#include "whatsapp/client/cdp/cdp_errors.h"
#include "whatsapp/client/media_store.h"
#include "whatsapp/client/page_scripts.h"
#include "whatsapp/client/pup_client.h"
#include "whatsapp/models/client_info_model.h"
#include "whatsapp/whatsapp_logging.h"

namespace lumra::whatsapp {
namespace {

using nlohmann::json;

constexpr auto kVersionMarker = "window.Debug?.VERSION != undefined";
constexpr auto kStoreMarker = "window.Store != undefined";
constexpr auto kRefreshQr = "() => window.AuthStore.Cmd.refreshQR()";
constexpr auto kHasSynced = "() => window.AuthStore.AppState.hasSynced === true";
constexpr auto kMediaNotFound = "Message media not found";
// The record of launched browsers, beside the profile folder.
constexpr auto kLaunchRecord = "launched-browsers";

// The sign-in state test waits while the page opens or pairs.
constexpr std::chrono::milliseconds kSignInStateTimeout = cdp::Page::kNavigationTimeout;

QString describe(const std::exception& error) {
  return QString::fromUtf8(error.what());
}

}  // namespace

WhatsappPuppeteerClient::WhatsappPuppeteerClient(WhatsappOptions options,
                                                 PuppeteerLocalStorageSqlite& store,
                                                 platform::ProcessRunner& processes)
    : _options(std::move(options)), _store(store), _processes(processes) {}

WhatsappPuppeteerClient::~WhatsappPuppeteerClient() {
  // The page goes before the browser connection it lives on; the browser keeps running.
  _frameNavigations.cancel();
  _pupPage.reset();
}

core::Subscription WhatsappPuppeteerClient::listen(Listener listener) {
  return _events.listen(std::move(listener));
}

void WhatsappPuppeteerClient::emitEvent(WhatsappEvent event) {
  _events.call(event);
}

void WhatsappPuppeteerClient::throwIfRetired() const {
  if (_retired) throw core::StateError("The WhatsApp worker has ended");
}

std::function<void(WhatsappEvent)> WhatsappPuppeteerClient::report() {
  return [this](WhatsappEvent event) { emitEvent(std::move(event)); };
}

QCoro::Task<> WhatsappPuppeteerClient::initialize() {
  const auto& auth = _options.authStrategyParams;
  _authStrategy.emplace(auth.clientId, auth.dataPath);
  _authStrategy->beforeBrowserInitialized();
  _launched.emplace(QDir(auth.dataPath).filePath(kLaunchRecord), _authStrategy->userDataDir(),
                    _processes);
  auto browser = co_await getBrowser();
  throwIfRetired();
  _browser = std::move(browser);
  co_await openPage();
}

// A worker that ended meanwhile must not touch the browser that its successor drives.
QCoro::Task<std::unique_ptr<cdp::Browser>> WhatsappPuppeteerClient::getBrowser() {
  const auto address = _store.getUrl();
  const bool ours = address && co_await isOurBrowser(*address);
  throwIfRetired();
  if (ours) {
    std::unique_ptr<cdp::Browser> browser;
    try {
      browser = co_await cdp::Browser::connect(*address);
    } catch (const cdp::DevToolsError& error) {
      qCInfo(lcPageDriver) << "stored browser unreachable:" << error.what();
    }
    throwIfRetired();
    if (browser && browser->isConnected()) {
      std::vector<QCoro::Task<>> closing;
      const auto targets = co_await browser->pageTargets();
      throwIfRetired();
      for (const auto& target : targets) closing.push_back(browser->closeTarget(target.targetId));
      co_await core::awaitAll(std::move(closing));
      co_return browser;
    }
  }
  // One of ours that cannot be reused, as after a sign-out deleted its profile, would run on
  // beside the new one, its signed-out page on the same profile folder.
  co_await _launched->endStale();
  throwIfRetired();
  co_return co_await launch();
}

// A stored address may outlive its browser, and another process may listen there later: only a
// loopback address announced by the browser that holds our profile now is ours.
QCoro::Task<bool> WhatsappPuppeteerClient::isOurBrowser(QString address) {
  const QUrl url(address);
  if (url.scheme() != u"ws" || (url.host() != u"127.0.0.1" && url.host() != u"localhost"))
    co_return false;
  const QDir profile(_authStrategy->userDataDir());
  QFile announced(profile.filePath("DevToolsActivePort"));
  if (!announced.open(QIODevice::ReadOnly)) co_return false;
  const auto lines = QString::fromUtf8(announced.readAll()).split('\n');
  if (lines.size() < 2 || lines[0].trimmed() != QString::number(url.port()) ||
      lines[1].trimmed() != url.path())
    co_return false;
  // Both files outlive a browser that was killed; the lock names the one holding the profile
  // as "host-pid".
  std::error_code error;
  const auto lock =
      std::filesystem::read_symlink(profile.filePath("SingletonLock").toStdString(), error);
  bool ok = false;
  const auto pid = QString::fromStdString(lock.string()).section('-', -1).toLongLong(&ok);
  if (!ok || pid <= 0) co_return false;
  const bool running = co_await _launched->runsOnProfile(pid);
  co_return running;
}

QCoro::Task<std::unique_ptr<cdp::Browser>> WhatsappPuppeteerClient::launch() {
  const auto& puppeteer = _options.puppeteerOptions;
  for (int attempt = 1;; ++attempt) {
    throwIfRetired();
    QString failure;
    core::Completer<> attempted;
    _launching = attempted;
    _launchingPid = 0;
    // Recorded as soon as it runs: the browser may take its whole limit to come up, and an app
    // that dies meanwhile leaves it to the next start's `endStale`.
    const auto spawned = [this](qint64 pid) {
      _launched->add(pid);
      _launchingPid = pid;
    };
    std::unique_ptr<cdp::Browser> browser;
    try {
      cdp::LaunchOptions options{.executablePath = puppeteer.executablePath,
                                 .headless = puppeteer.headless,
                                 .args = puppeteer.args,
                                 .userDataDir = _authStrategy->userDataDir(),
                                 .timeout = puppeteer.launchTimeout};
      browser = co_await cdp::Browser::launch(std::move(options), spawned);
    } catch (const std::exception& error) {
      failure = describe(error);
    }
    if (browser && _retired) {
      // Nobody will drive it, and a dropped browser keeps running: it ends at once.
      browser->disconnect();
      auto process = cdp::BrowserProcess::adopt(browser->processId());
      co_await process->end(std::chrono::milliseconds(0));
      browser.reset();
    }
    attempted.complete();
    if (browser) {
      _store.setUrl(browser->address());
      co_return browser;
    }
    throwIfRetired();
    qCInfo(lcPageDriver).noquote() << "launch failed:" << failure;
    if (attempt == kLaunchAttempts) {
      throw cdp::DevToolsError(
          QStringLiteral("The browser could not be started after %1 attempts: %2")
              .arg(kLaunchAttempts)
              .arg(failure)
              .toStdString());
    }
    // A stale browser of ours may still hold the profile.
    co_await _launched->endStale();
  }
}

QCoro::Task<> WhatsappPuppeteerClient::openPage() {
  auto page = co_await _browser->newPage();
  _pupPage = page;
  co_await page->setUserAgent(_options.userAgent);
  co_await page->goTo(_options.web.rootUrl, _options.web.homePageUrl);
  // This first navigation happens before the page is watched; a pending sign-out ends here, or
  // every guarded evaluation would relaunch once more.
  if (_logoutPending) co_await completeLogout();
  co_await inject(page);
  _frameNavigations = page->onFrameNavigated([this](const QString& url) { onFrameNavigated(url); });
}

QCoro::Task<> WhatsappPuppeteerClient::inject(std::shared_ptr<cdp::Page> page) {
  co_await page->waitForFunction(kVersionMarker);
  co_await page->evaluate(pageScript(PageScript::authStore));
  const auto needsSignIn = co_await page->evaluate(pageScript(PageScript::signInState),
                                                   json::array(), kSignInStateTimeout);
  if (needsSignIn == true) {
    emitEvent(AuthenticationFailureEvent{{QStringLiteral("Need authentication")}});
    auto exposed =
        PupClient::exposeIfMissing(page, "onQRChangedEvent", PupClient::onQrChanged(report()));
    co_await std::move(exposed);
    co_await page->evaluate(pageScript(PageScript::qr));
  }
  co_await exposeAuthFunctions(page);
  co_await page->evaluate(pageScript(PageScript::authListeners));
  // A page that finished its first synchronisation before the listeners were connected
  // reports no change of it any more.
  const json synchronised = co_await page->evaluate(kHasSynced);
  if (synchronised == true)
    core::fireAndForget(_sync.run([this, page] { return synced(page); }), "page synchronised");
}

QCoro::Task<> WhatsappPuppeteerClient::exposeAuthFunctions(std::shared_ptr<cdp::Page> page) {
  // Named before they are awaited: this compiler mishandles temporaries of a co_await.
  std::vector<std::pair<QString, cdp::Page::ExposedFunction>> functions;
  functions.emplace_back("onAuthAppStateChangedEvent",
                         [this](json args) { return onAuthAppStateChanged(std::move(args)); });
  functions.emplace_back("onAppStateHasSyncedEvent",
                         [this](json) { return onAppStateHasSynced(); });
  functions.emplace_back("onOfflineProgressUpdateEvent",
                         PupClient::onOfflineProgressUpdate(report()));
  functions.emplace_back("onLogoutEvent", [this](json) { return onLogout(); });
  for (auto& [name, function] : functions) {
    auto exposed = PupClient::exposeIfMissing(page, name, std::move(function));
    co_await std::move(exposed);
  }
}

QCoro::Task<json> WhatsappPuppeteerClient::onAuthAppStateChanged(json args) {
  // The auth store reaches the command module before the page's store exists.
  if (args.is_array() && !args.empty() && args[0] == "UNPAIRED_IDLE" && _pupPage)
    co_await _pupPage->evaluate(kRefreshQr);
  co_return json();
}

QCoro::Task<json> WhatsappPuppeteerClient::onLogout() {
  _logoutPending = true;
  if (!_pupPage) co_return json();
  try {
    co_await _pupPage->waitForNavigation(kLogoutNavigationWait);
  } catch (const cdp::DevToolsError& error) {
    qCInfo(lcPageDriver) << "onLogoutEvent:" << error.what();
  }
  co_return json();
}

QCoro::Task<json> WhatsappPuppeteerClient::onAppStateHasSynced() {
  auto page = _pupPage;
  if (!page) co_return json();
  auto run = _sync.run([this, page] { return synced(page); });
  co_await std::move(run);
  co_return json();
}

QCoro::Task<> WhatsappPuppeteerClient::synced(std::shared_ptr<cdp::Page> page) {
  qCInfo(lcPageDriver) << "onAppStateHasSyncedEvent";
  QString failure;
  try {
    const auto injected = co_await page->evaluate(pageScript(PageScript::injectedTest));
    qCInfo(lcPageDriver).noquote()
        << "onAppStateHasSyncedEvent:injected:" << QString::fromStdString(injected.dump());
    if (injected == true) co_return;
    QString storeFailure;
    try {
      co_await page->evaluate(pageScript(PageScript::store));
    } catch (const std::exception& error) {
      storeFailure = describe(error);
    }
    if (!storeFailure.isEmpty())
      qCInfo(lcPageDriver).noquote()
          << "onAppStateHasSyncedEvent:exposeJsFunction error:" << storeFailure;
    co_await page->waitForFunction(kStoreMarker);
    co_await page->evaluate(pageScript(PageScript::wwebjs));
    auto attached = PupClient::attachEventListeners(page, report());
    co_await std::move(attached);
    qCInfo(lcPageDriver) << "onAppStateHasSyncedEvent:loadMe";
    co_await loadMe(page);
    qCInfo(lcPageDriver) << "onAppStateHasSyncedEvent:emitEvent";
    emitEvent(ReadyEvent{});
    co_return;
  } catch (const std::exception& error) {
    failure = describe(error);
  }
  // A page that was replaced meanwhile failed because it went away, not because of the sign-in.
  if (page != _pupPage) co_return;
  qCInfo(lcPageDriver).noquote() << "onAppStateHasSyncedEvent:Auth error:" << failure;
  emitEvent(AuthenticationFailureEvent{{QStringLiteral("Auth error")}});
}

QCoro::Task<> WhatsappPuppeteerClient::loadMe(std::shared_ptr<cdp::Page> page) {
  for (int attempt = 1;; ++attempt) {
    std::exception_ptr failure;
    try {
      // Success means the page knows its own account; the value is not kept.
      ClientInfoModel::fromMap(co_await page->evaluate(pageScript(PageScript::me)));
      co_return;
    } catch (...) {
      failure = std::current_exception();
    }
    // A closed page will never know its account.
    if (attempt == kLoadMeAttempts || page->isClosed()) std::rethrow_exception(failure);
    co_await QCoro::sleepFor(kLoadMePause);
  }
}

void WhatsappPuppeteerClient::onFrameNavigated(const QString& url) {
  qCInfo(lcPageDriver).noquote() << "frameNavigated:" << url;
  core::fireAndForget(afterNavigation(url, _pupPage), "injecting after a navigation");
}

QCoro::Task<> WhatsappPuppeteerClient::afterNavigation(QString url,
                                                       std::shared_ptr<cdp::Page> page) {
  if (url.contains(u"post_logout=1") || _logoutPending) co_await completeLogout();
  co_await inject(page);
}

QCoro::Task<> WhatsappPuppeteerClient::completeLogout() {
  qCInfo(lcPageDriver) << "frameNavigated: logout";
  co_await _authStrategy->logout();
  _authStrategy->beforeBrowserInitialized();
  _logoutPending = false;
  emitEvent(LogoutEvent{{LogoutReason::logout}});
}

QCoro::Task<json> WhatsappPuppeteerClient::evaluateSafely(QString script, json args,
                                                          cdp::Page::StartGate mayStart) {
  for (bool again = false;; again = true) {
    if (!_pupPage || _pupPage->isClosed() || _logoutPending) co_await relaunch();
    auto page = _pupPage;
    try {
      co_return co_await page->evaluate(script, args, _options.web.pageCallTimeout, mayStart);
    } catch (const cdp::ScriptCalledOffError&) {
      throw;
    } catch (const cdp::ScriptNotRunError& error) {
      // The tab closed before we heard of it: the script never ran, so it may run once more.
      if (again) throw;
      qCInfo(lcPageDriver) << "evaluate:" << error.what();
    }
  }
}

QCoro::Task<> WhatsappPuppeteerClient::checkConnection() {
  const bool connected = co_await connectionTest();
  // An ended worker's check fails only because its connection was closed: nothing to mend.
  if (!connected && !_retired) co_await relaunch();
}

// True only for a signed-in, injected page; any failure counts as not connected.
QCoro::Task<bool> WhatsappPuppeteerClient::connectionTest() {
  QString failure;
  try {
    if (!_browser || !_browser->isConnected()) co_return false;
    auto targets = co_await _browser->pageTargets();
    std::optional<cdp::PageTarget> found;
    for (const auto& target : targets) {
      if (!target.url.contains(_options.web.domain)) continue;
      found = target;
      break;
    }
    if (!found) co_return false;
    auto page = _pupPage;
    if (!page || page->isClosed() || page->targetId() != found->targetId) {
      auto attached = _browser->attach(*found);
      page = co_await std::move(attached);
    }
    const json needsSignIn = co_await page->evaluate(pageScript(PageScript::signInState));
    if (needsSignIn == true) co_return false;
    const json injected = co_await page->evaluate(pageScript(PageScript::injectedTest));
    if (injected != true) co_return false;
    co_await loadMe(page);
    co_return true;
  } catch (const std::exception& error) {
    failure = describe(error);
  }
  qCInfo(lcPageDriver).noquote() << "connection test:" << failure;
  co_return false;
}

QCoro::Task<> WhatsappPuppeteerClient::relaunch() {
  return _relaunch.run([this] { return relaunchNow(); });
}

QCoro::Task<> WhatsappPuppeteerClient::relaunchNow() {
  throwIfRetired();
  core::Completer<> settled;
  _relaunchSettled = settled;
  auto watch = listen([settled](const WhatsappEvent& event) mutable {
    if (std::holds_alternative<ReadyEvent>(event) ||
        std::holds_alternative<AuthenticationFailureEvent>(event))
      settled.complete();
  });
  _frameNavigations.cancel();
  _pupPage.reset();
  auto browser = co_await getBrowser();
  throwIfRetired();
  _browser = std::move(browser);
  co_await openPage();
  co_await core::waitWithDeadline(
      settled, kRelaunchTimeout,
      cdp::timeoutError(QStringLiteral("The page was not ready within %1 ms after its relaunch")
                            .arg(kRelaunchTimeout.count())));
}

QCoro::Task<> WhatsappPuppeteerClient::logout() {
  QString failure;
  try {
    co_await evaluateSafely(pageScript(PageScript::signOut), json::array());
  } catch (const std::exception& error) {
    failure = describe(error);
  }
  // Whatever the page made of it, the profile goes: it is what keeps the account signed in.
  if (!failure.isEmpty()) qCInfo(lcPageDriver).noquote() << "sign-out script:" << failure;
  for (int poll = 0; poll < kSignOutPolls && _browser && _browser->isConnected(); ++poll)
    co_await QCoro::sleepFor(kSignOutPollPause);
  co_await _authStrategy->logout();
}

QCoro::Task<MessageMediaModel> WhatsappPuppeteerClient::downloadMessageMedia(QString messageId,
                                                                             QString directory) {
  // Plainly in the current page: a download is no reason to relaunch it.
  auto page = _pupPage;
  if (!page || page->isClosed()) throw core::NotFoundError(kMediaNotFound);
  json arguments = json::array();
  arguments.push_back(messageId.toStdString());
  const auto answer = co_await page->evaluate(pageScript(PageScript::downloadMedia), arguments);
  if (answer.is_null()) throw core::NotFoundError(kMediaNotFound);
  co_return storeMedia(MessageMediaWithDataModel::fromMap(answer), messageId, directory);
}

bool WhatsappPuppeteerClient::isLaunching() const {
  return _launching && !_launching->isCompleted();
}

void WhatsappPuppeteerClient::retire() {
  _retired = true;
  _frameNavigations.cancel();
  if (_relaunchSettled) {
    _relaunchSettled->fail(
        std::make_exception_ptr(core::StateError("The WhatsApp worker has ended")));
  }
  if (_browser) _browser->disconnect();
}

QCoro::Task<> WhatsappPuppeteerClient::destroy() {
  // Nothing may start the browser again while it closes.
  _retired = true;
  _frameNavigations.cancel();
  if (isLaunching() && _launchingPid > 0) {
    // Its start may outlast the app's close: it ends now, and the launch, finding its browser
    // gone, fails.
    auto starting = cdp::BrowserProcess::adopt(_launchingPid);
    co_await starting->end(std::chrono::milliseconds(0));
  }
  if (_browser) co_await _browser->close();
  // A browser reused from an earlier worker is closed but not ours to wait for, and one an
  // earlier worker is still launching is known only to the record of launches: it ends both.
  if (_launched) co_await _launched->endStale(cdp::Browser::kCloseGrace);
}

}  // namespace lumra::whatsapp
