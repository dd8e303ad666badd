#include "whatsapp/client/cdp/browser_process.h"

#include <errno.h>
#include <signal.h>
#include <unistd.h>

#include <QCoroTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <algorithm>
#include <functional>
#include <optional>

#include "whatsapp/client/cdp/cdp_errors.h"
#include "whatsapp/whatsapp_logging.h"

namespace lumra::whatsapp::cdp {
namespace {

// Enough of the browser's last words to explain a failed start.
constexpr qint64 kErrorTailLength = 2000;
constexpr auto kKillWait = 5s;
constexpr auto kPollInterval = 50ms;

// A process's state letter and process group, from /proc where the system has it.
struct ProcessStatus {
  QChar state;
  qint64 group = 0;
};
std::optional<ProcessStatus> statusOf(const QString& pid) {
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) return std::nullopt;
  // The command name may hold spaces: the fields count from its closing bracket.
  const auto fields =
      QString::fromLatin1(stat.readAll()).section(')', -1).split(' ', Qt::SkipEmptyParts);
  if (fields.size() < 3) return std::nullopt;
  return ProcessStatus{fields.at(0).at(0), fields.at(2).toLongLong()};
}

// A zombie has ended: nobody may reap a detached browser or its orphaned helpers.
bool hasEnded(const ProcessStatus& status) {
  return status.state == 'Z' || status.state == 'X';
}

QCoro::Task<bool> waitWhile(std::function<bool()> running, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (running()) {
    if (std::chrono::steady_clock::now() >= deadline) co_return false;
    co_await QCoro::sleepFor(kPollInterval);
  }
  co_return true;
}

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

QCoro::Task<std::unique_ptr<BrowserProcess>> BrowserProcess::start(LaunchOptions options,
                                                                   Spawned spawned) {
  if (options.userDataDir.isEmpty()) throw DevToolsError("The browser needs a profile folder");
  QDir().mkpath(options.userDataDir);

  // The browser writes its messages to a file that loses its name with this object: a browser
  // that outlives us has nobody to write to through a pipe.
  auto log = std::make_unique<QTemporaryFile>(QDir::temp().filePath("lumra-browser-XXXXXX.log"));
  if (!log->open()) throw DevToolsError("Could not create the browser's message file");
  QProcess launcher;
  launcher.setProgram(options.executablePath);
  launcher.setArguments(launchArguments(options));
  launcher.setStandardInputFile(QProcess::nullDevice());
  launcher.setStandardOutputFile(QProcess::nullDevice());
  launcher.setStandardErrorFile(log->fileName());
  qint64 pid = 0;
  if (!launcher.startDetached(&pid)) {
    throw DevToolsError(QStringLiteral("Could not start the browser %1: %2")
                            .arg(options.executablePath, launcher.errorString())
                            .toStdString());
  }
  std::unique_ptr<BrowserProcess> browser(new BrowserProcess(pid, std::move(log)));
  if (spawned) spawned(pid);

  static const QRegularExpression kListening(QStringLiteral("DevTools listening on (ws://\\S+)"));
  const auto deadline = std::chrono::steady_clock::now() + options.timeout;
  // The log is read forward a whole line at a time: the browser goes on writing after its
  // announcement, and a poll delayed on a busy machine may find it far back.
  qint64 read = 0;
  for (;;) {
    browser->_log->seek(read);
    const QByteArray fresh = browser->_log->readAll();
    const qsizetype lines = fresh.lastIndexOf('\n') + 1;
    const auto match = kListening.match(QString::fromLocal8Bit(fresh.first(lines)));
    if (match.hasMatch()) {
      browser->_address = QUrl(match.captured(1));
      break;
    }
    read += lines;
    if (!browser->isRunning()) {
      browser->_log->seek(std::max<qint64>(0, browser->_log->size() - kErrorTailLength));
      const auto tail = QString::fromLocal8Bit(browser->_log->readAll()).trimmed();
      throw DevToolsError(
          ("The browser ended before announcing its DevTools address: " + tail).toStdString());
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      // Nobody could ever reach it.
      co_await browser->end(0ms);
      throw TimeoutError(
          QStringLiteral("The browser did not announce its DevTools address within %1 ms")
              .arg(options.timeout.count())
              .toStdString());
    }
    co_await QCoro::sleepFor(kPollInterval);
  }
  qCInfo(lcDevTools) << "browser started, pid" << pid << "at" << browser->_address.toString();
  co_return browser;
}

std::unique_ptr<BrowserProcess> BrowserProcess::adopt(qint64 pid) {
  return std::unique_ptr<BrowserProcess>(new BrowserProcess(pid, nullptr));
}

BrowserProcess::BrowserProcess(qint64 pid, std::unique_ptr<QTemporaryFile> log)
    : _pid(pid), _log(std::move(log)) {
  // Started detached in a session of its own; never signal our own group.
  const pid_t group = ::getpgid(static_cast<pid_t>(pid));
  if (group > 0 && group != ::getpgrp()) _groupId = group;
}

BrowserProcess::~BrowserProcess() = default;

bool BrowserProcess::isRunning() const {
  if (_pid <= 0 || ::kill(static_cast<pid_t>(_pid), 0) != 0) return false;
  const auto status = statusOf(QString::number(_pid));
  return !status || !hasEnded(*status);
}

bool BrowserProcess::groupIsRunning() const {
  if (::kill(static_cast<pid_t>(-_groupId), 0) != 0 && errno == ESRCH) return false;
  // Without /proc, ended members nobody reaped yet count as running.
  if (!QFileInfo::exists(QStringLiteral("/proc/self/stat"))) return true;
  for (const auto& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
    const auto status = statusOf(pid);
    if (status && status->group == _groupId && !hasEnded(*status)) return true;
  }
  return false;
}

QCoro::Task<> BrowserProcess::end(std::chrono::milliseconds grace) {
  co_await waitWhile([this] { return isRunning(); }, grace);
  // The main process may be gone while helpers of its group linger; a killed helper takes a
  // while to end on a busy machine, and whoever ends the browser counts on none being left.
  if (_groupId > 0) {
    ::kill(static_cast<pid_t>(-_groupId), SIGKILL);
  } else if (isRunning()) {
    ::kill(static_cast<pid_t>(_pid), SIGKILL);
  }
  const auto left = [this] { return _groupId > 0 ? groupIsRunning() : isRunning(); };
  if (!co_await waitWhile(left, kKillWait))
    qCWarning(lcDevTools) << "browser" << _pid << "or a helper of it outlived SIGKILL";
}

}  // namespace lumra::whatsapp::cdp
