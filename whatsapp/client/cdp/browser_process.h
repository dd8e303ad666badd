#pragma once

#include <QObject>
#include <QStringList>
#include <QUrl>
#include <chrono>
#include <memory>

class QProcess;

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

// A Chromium started by us, in a process group of its own so that closing it leaves none of its
// helper processes behind. Its DevTools address is read from the line it prints at start.
class BrowserProcess : public QObject {
  Q_OBJECT

 public:
  static QCoro::Task<std::unique_ptr<BrowserProcess>> start(LaunchOptions options);
  // Kills whatever is still running of the browser.
  ~BrowserProcess() override;

  // The switches the browser is started with: ours, then the caller's.
  static QStringList launchArguments(const LaunchOptions& options);

  QUrl devToolsAddress() const { return _address; }

  // Gives the browser `grace` to end on its own, then kills what is left.
  QCoro::Task<> waitForExit(std::chrono::milliseconds grace);

 private:
  explicit BrowserProcess(std::unique_ptr<QProcess> process);
  void killGroup();

  std::unique_ptr<QProcess> _process;
  qint64 _groupId = 0;
  QUrl _address;
  bool _groupKilled = false;
};

}  // namespace lumra::whatsapp::cdp
