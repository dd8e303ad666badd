/*
 * Controls a Chromium over one DevTools connection, together with its process when it was launched
 * here. Both ways in, launch and connect, open the connection and meet in attachTo, which turns on
 * target discovery before handing out the Browser. Tab operations send commands over that
 * connection, and sessions on tabs are opened through Page. Errors that merely mean a tab has gone
 * are recognised by closedMeanwhile, so that attach and closeTarget can treat them apart from
 * other failures.
 */
#include "whatsapp/client/cdp/browser.h"

#include "core/completer.h"
#include "core/wait_with_deadline.h"
#include "whatsapp/client/cdp/cdp_errors.h"
#include "whatsapp/whatsapp_logging.h"

namespace lumra::whatsapp::cdp {

using nlohmann::json;

namespace {

// A tab closing since the listing: attaching to it is refused, its session refuses commands or
// drops those it got. The browser answers a close before the tab is gone, so a listing right
// after a close still has it.
bool closedMeanwhile(const DevToolsError& error) {
  if (dynamic_cast<const TargetClosedError*>(&error)) return true;
  const auto* refused = dynamic_cast<const CommandRefusedError*>(&error);
  // The refusals are told apart by the browser's exact text, down to the full stop that ends one
  // and not the other. A refusal worded differently counts as a real failure.
  return refused && (refused->reason() == "No target with given id found" ||
                     refused->reason() == "Session with given id not found.");
}

}  // namespace

QCoro::Task<std::unique_ptr<Browser>> Browser::launch(LaunchOptions options,
                                                      BrowserProcess::Spawned spawned) {
  // Read before options is moved into start; the same limit then applies separately to the start
  // and to the connection.
  const auto timeout = options.timeout;
  auto process = co_await BrowserProcess::start(std::move(options), std::move(spawned));
  // C++ allows no co_await inside a catch handler, so the exception is kept here for the code
  // after it.
  std::exception_ptr failure;
  try {
    auto connection = co_await Connection::open(process->devToolsAddress(), timeout);
    co_return co_await attachTo(std::move(connection), std::move(process));
  } catch (...) {
    failure = std::current_exception();
  }
  // Nobody could ever reach it: it would hold the profile until someone ended it.
  co_await process->end(0ms);
  std::rethrow_exception(failure);
}

QCoro::Task<std::unique_ptr<Browser>> Browser::connect(QString address,
                                                       std::chrono::milliseconds timeout) {
  auto connection = co_await Connection::open(QUrl(address), timeout);
  // Without a process, processId gives 0 and close has nothing to wait for or kill.
  co_return co_await attachTo(std::move(connection), nullptr);
}

QCoro::Task<std::unique_ptr<Browser>> Browser::attachTo(std::unique_ptr<Connection> connection,
                                                        std::unique_ptr<BrowserProcess> process) {
  std::unique_ptr<Browser> browser(new Browser(std::move(connection), std::move(process)));
  // Lets pages learn that their tab went away.
  const json discover{{"discover", true}};
  // closeTarget depends on this too: the browser reports Target.targetDestroyed to a client that
  // has discovery on.
  co_await browser->_connection->send("Target.setDiscoverTargets", discover);
  co_return browser;
}

Browser::Browser(std::unique_ptr<Connection> connection, std::unique_ptr<BrowserProcess> process)
    : _connection(std::move(connection)), _process(std::move(process)) {}

Browser::~Browser() = default;

QString Browser::address() const {
  return _connection->address().toString();
}

bool Browser::isConnected() const {
  return _connection->isConnected();
}

qint64 Browser::processId() const {
  return _process ? _process->processId() : 0;
}

QCoro::Task<std::vector<PageTarget>> Browser::pageTargets() {
  auto targets = co_await _connection->send("Target.getTargets");
  std::vector<PageTarget> pages;
  for (const auto& info : targets.value("targetInfos", json::array())) {
    // The browser also lists targets that are not tabs, such as service workers. An entry without
    // a type is skipped as well.
    if (info.value("type", "") != "page") continue;
    pages.push_back({QString::fromStdString(info.value("targetId", "")),
                     QString::fromStdString(info.value("url", "")), info.value("attached", false)});
  }
  co_return pages;
}

QCoro::Task<std::shared_ptr<Page>> Browser::attach(PageTarget target) {
  try {
    co_return co_await Page::attach(_connection.get(), target.targetId, target.url);
  } catch (const DevToolsError& error) {
    // Other failures, such as a time-out or a lost connection, keep their own type; a vanished tab
    // leaves the block and becomes one TargetClosedError naming its URL.
    if (!closedMeanwhile(error)) throw;
  }
  throw TargetClosedError(("The tab closed before it was attached: " + target.url).toStdString());
}

QCoro::Task<std::shared_ptr<Page>> Browser::newPage() {
  const json blank{{"url", "about:blank"}};
  auto created = co_await _connection->send("Target.createTarget", blank);
  co_return co_await Page::attach(
      _connection.get(), QString::fromStdString(created.value("targetId", "")), "about:blank");
}

QCoro::Task<> Browser::closeTarget(QString targetId) {
  core::Completer<> gone;
  // Listening starts before the command is sent, because the tab may be destroyed before this
  // coroutine resumes with the answer. The subscription is held until the wait below ends.
  auto watch = _connection->onEvent([gone, targetId](const ProtocolEvent& event) mutable {
    if (event.method == "Target.targetDestroyed" &&
        QString::fromStdString(event.params.value("targetId", "")) == targetId) {
      gone.complete();
    }
  });
  const json target{{"targetId", targetId.toStdString()}};
  try {
    co_await _connection->send("Target.closeTarget", target);
  } catch (const DevToolsError& error) {
    if (!closedMeanwhile(error)) throw;
    // The tab was gone before the command, so its destroyed event may have passed already and
    // waiting for it could run into the time-out.
    co_return;
  }
  // The browser answers before the tab is gone.
  co_await core::waitWithDeadline(
      gone, Page::kWaitTimeout,
      timeoutError(
          QStringLiteral("The tab did not close within %1 ms").arg(Page::kWaitTimeout.count())));
}

void Browser::disconnect() {
  _connection->close();
}

QCoro::Task<> Browser::close() {
  if (_connection->isConnected()) {
    try {
      // The grace applies twice: a launched browser that never answers takes 5 s here and up to 5
      // s more in end before it is killed.
      co_await _connection->send("Browser.close", json::object(), {}, kCloseGrace);
    } catch (const DevToolsError& error) {
      // The browser often drops the socket before it answers.
      qCDebug(lcDevTools) << "Browser.close:" << error.what();
    }
  }
  _connection->close();
  if (_process) co_await _process->end(kCloseGrace);
}

}  // namespace lumra::whatsapp::cdp
