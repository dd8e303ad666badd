#pragma once

#include <QCoroTask>
#include <QStringList>
#include <QUrl>
#include <chrono>
#include <functional>
#include <memory>

class QTemporaryFile;

namespace lumra::whatsapp::cdp {

using namespace std::chrono_literals;

// How to start a headless Chromium.
struct LaunchOptions {
  QString executablePath;
  bool headless = true;
  QStringList args;     // extra switches, after the defaults
  QString userDataDir;  // the browser profile folder
  std::chrono::milliseconds timeout = 30s;
};

// A Chromium started by us, detached: it outlives this object, its worker and the app, so that
// a later run reconnects to it. Only `end` stops it; the browser runs in a process group of its
// own so that ending it leaves none of its helpers behind. Its DevTools address is read from the
// line it prints at start. Used on the thread that started it.
class BrowserProcess {
 public:
  // Told the process id as soon as the process runs, before the browser is up.
  using Spawned = std::function<void(qint64 pid)>;

  static QCoro::Task<std::unique_ptr<BrowserProcess>> start(LaunchOptions options,
                                                            Spawned spawned = {});
  // A browser started earlier, by us or an earlier run, known by its process id.
  static std::unique_ptr<BrowserProcess> adopt(qint64 pid);
  // Leaves the browser running.
  ~BrowserProcess();
  BrowserProcess(const BrowserProcess&) = delete;
  BrowserProcess& operator=(const BrowserProcess&) = delete;

  // The switches the browser is started with: ours, then the caller's.
  static QStringList launchArguments(const LaunchOptions& options);

  QUrl devToolsAddress() const { return _address; }
  qint64 processId() const { return _pid; }
  bool isRunning() const;

  // Gives the browser `grace` to end on its own (after being asked to over DevTools), then
  // kills what is left of its group.
  QCoro::Task<> end(std::chrono::milliseconds grace);

 private:
  BrowserProcess(qint64 pid, std::unique_ptr<QTemporaryFile> log);
  // Whether a process of the browser's own group has yet to end.
  bool groupIsRunning() const;

  qint64 _pid = 0;
  qint64 _groupId = 0;  // 0 when the browser shares ours: then only the browser itself is killed
  std::unique_ptr<QTemporaryFile> _log;
  QUrl _address;
};

}  // namespace lumra::whatsapp::cdp
