/*
 * Keeps the ids of launched browsers in a text file, one per line, and uses it to end those left
 * over. add() appends an id; endStale() reads them back, checks each process's command line
 * through `ps`, ends the matching ones and deletes the file.
 */
#include "whatsapp/client/launched_browsers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "whatsapp/client/cdp/browser_process.h"
#include "whatsapp/whatsapp_logging.h"

namespace lumra::whatsapp {

LaunchedBrowsers::LaunchedBrowsers(QString recordFile, QString profileFolder,
                                   platform::ProcessRunner& processes)
    : _recordFile(std::move(recordFile)),
      _profileFolder(std::move(profileFolder)),
      _processes(processes) {}

void LaunchedBrowsers::add(qint64 pid) {
  // Opening a file does not create its folder, so the first record needs this.
  QDir().mkpath(QFileInfo(_recordFile).absolutePath());
  QFile file(_recordFile);
  if (!file.open(QIODevice::Append | QIODevice::Text)) {
    qCWarning(lcPageDriver) << "cannot record browser" << pid << "in" << _recordFile;
    return;
  }
  file.write(QByteArray::number(pid) + '\n');
}

QList<qint64> LaunchedBrowsers::recorded() const {
  QList<qint64> pids;
  QFile file(_recordFile);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return pids;
  for (const auto& line : file.readAll().split('\n')) {
    bool ok = false;
    const auto pid = line.trimmed().toLongLong(&ok);
    // Skips whatever is not a positive number, such as the empty piece after the last newline.
    if (ok && pid > 0) pids << pid;
  }
  return pids;
}

QCoro::Task<bool> LaunchedBrowsers::runsOnProfile(qint64 pid) {
  // `ps` reads any process's full command line, here and on the Mac alike.
  const QStringList arguments{"-ww", "-o", "args=", "-p", QString::number(pid)};
  // "-ww" lifts the width limit that could cut the switch off, and "args=" suppresses the header
  // line.
  const auto result = co_await _processes.run(QStringLiteral("ps"), arguments);
  const QString profileSwitch = QStringLiteral("--user-data-dir=") + _profileFolder;
  // Trimmed because the closing newline would defeat the endsWith() test.
  const auto commandLine = result.standardOutput.trimmed();
  // The whole switch: a profile folder that merely starts with ours is another one.
  co_return result.exitCode == 0 &&
      (commandLine.contains(profileSwitch + ' ') || commandLine.endsWith(profileSwitch));
}

QCoro::Task<int> LaunchedBrowsers::endStale(std::chrono::milliseconds grace) {
  int ended = 0;
  for (const auto pid : recorded()) {
    const bool ours = co_await runsOnProfile(pid);
    if (!ours) continue;
    qCInfo(lcPageDriver) << "ending stale browser" << pid;
    auto browser = cdp::BrowserProcess::adopt(pid);
    // Browsers end one after another, so their grace periods can add up.
    co_await browser->end(grace);
    ++ended;
  }
  // Every recorded browser has now ended or was never ours to end.
  QFile::remove(_recordFile);
  co_return ended;
}

}  // namespace lumra::whatsapp
