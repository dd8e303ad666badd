#include "whatsapp/client/cdp/browser_process.h"

#include <signal.h>
#include <unistd.h>

#include <QCoroProcess>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>

#include "whatsapp/client/cdp/cdp_errors.h"
#include "whatsapp/client/cdp/deferred.h"
#include "whatsapp/whatsapp_logging.h"

namespace lumra::whatsapp::cdp {
namespace {

// Enough of the browser's last words to explain a failed start.
constexpr qsizetype kErrorTailLength = 2000;
constexpr auto kKillWait = 5s;

}  // namespace

QStringList BrowserProcess::launchArguments(const LaunchOptions& options) {
  QStringList arguments;
  if (options.headless) arguments << "--headless";
  // The sandbox cannot start as root; everywhere else it stays on.
  if (::geteuid() == 0) arguments << "--no-sandbox";
  arguments << "--disable-gpu"
            << "--no-first-run"
            << "--disable-background-networking"
            << "--disable-component-update"
            << "--disable-sync"
            << "--disable-quic"
            << "--user-data-dir=" + options.userDataDir << "--remote-debugging-address=127.0.0.1"
            << "--remote-debugging-port=0";
  arguments << options.args;
  arguments << "about:blank";
  return arguments;
}

QCoro::Task<std::unique_ptr<BrowserProcess>> BrowserProcess::start(LaunchOptions options) {
  if (options.userDataDir.isEmpty()) throw DevToolsError("The browser needs a profile folder");
  QDir().mkpath(options.userDataDir);

  auto process = std::make_unique<QProcess>();
  process->setProgram(options.executablePath);
  process->setArguments(launchArguments(options));
  process->setStandardOutputFile(QProcess::nullDevice());
  process->setChildProcessModifier([] { ::setpgid(0, 0); });
  std::unique_ptr<BrowserProcess> browser(new BrowserProcess(std::move(process)));
  QProcess* raw = browser->_process.get();

  auto announced = std::make_shared<Deferred>();
  auto stderrTail = std::make_shared<QString>();
  static const QRegularExpression kListening(QStringLiteral("DevTools listening on (ws://\\S+)"));
  QObject::connect(raw, &QProcess::readyReadStandardError, browser.get(),
                   [raw, announced, stderrTail] {
                     const auto text = QString::fromLocal8Bit(raw->readAllStandardError());
                     if (announced->isSettled()) return;  // keep the pipe drained
                     *stderrTail = (*stderrTail + text).right(kErrorTailLength);
                     if (auto match = kListening.match(*stderrTail); match.hasMatch()) {
                       announced->resolve(match.captured(1).toStdString());
                     }
                   });
  QObject::connect(raw, &QProcess::errorOccurred, browser.get(),
                   [raw, announced](QProcess::ProcessError error) {
                     if (error != QProcess::FailedToStart) return;
                     const auto text = QStringLiteral("Could not start the browser %1: %2")
                                           .arg(raw->program(), raw->errorString());
                     announced->reject(std::make_exception_ptr(DevToolsError(text.toStdString())));
                   });
  QObject::connect(raw, &QProcess::finished, browser.get(), [announced, stderrTail] {
    const auto text =
        "The browser ended before announcing its DevTools address: " + stderrTail->trimmed();
    announced->reject(std::make_exception_ptr(DevToolsError(text.toStdString())));
  });

  raw->start();
  browser->_groupId = raw->processId();  // its own group: the group id is its pid
  auto address = co_await Deferred::wait(
      announced, options.timeout,
      QStringLiteral("The browser did not announce its DevTools address within %1 ms")
          .arg(options.timeout.count()));
  browser->_address = QUrl(QString::fromStdString(address.get<std::string>()));
  qCInfo(lcDevTools) << "browser started, pid" << browser->_groupId << "at"
                     << browser->_address.toString();
  co_return browser;
}

BrowserProcess::BrowserProcess(std::unique_ptr<QProcess> process) : _process(std::move(process)) {}

BrowserProcess::~BrowserProcess() {
  _process->disconnect(this);
  killGroup();
  if (_process->state() != QProcess::NotRunning) _process->waitForFinished(kKillWait.count());
}

void BrowserProcess::killGroup() {
  if (_groupId <= 0 || std::exchange(_groupKilled, true)) return;
  ::kill(static_cast<pid_t>(-_groupId), SIGKILL);
}

QCoro::Task<> BrowserProcess::waitForExit(std::chrono::milliseconds grace) {
  if (_process->state() != QProcess::NotRunning) {
    co_await qCoro(*_process).waitForFinished(grace);
  }
  // The main process may be gone while helpers of its group linger.
  killGroup();
  if (_process->state() != QProcess::NotRunning) {
    co_await qCoro(*_process).waitForFinished(kKillWait);
  }
}

}  // namespace lumra::whatsapp::cdp
