#pragma once

#include <QCoroTask>
#include <QString>
#include <chrono>

#include "platform/process/process_runner.h"

namespace lumra::whatsapp {

// The browsers this app launched, by process id, in a file of their own. A launch that fails
// because a stale browser of ours still holds the profile ends only those recorded browsers
// whose command line still names this app's profile folder: the user's own browsers, and
// processes that took over a recorded id, are left alone. Lives on the worker's thread.
class LaunchedBrowsers {
 public:
  LaunchedBrowsers(QString recordFile, QString profileFolder, platform::ProcessRunner& processes);

  void add(qint64 pid);
  // Ends the recorded browsers still running on our profile, each given `grace` to end on its
  // own before it is killed, and empties the record; answers how many it ended.
  QCoro::Task<int> endStale(std::chrono::milliseconds grace = std::chrono::milliseconds(0));
  // Whether the process `pid` runs with our profile folder.
  QCoro::Task<bool> runsOnProfile(qint64 pid);

 private:
  QList<qint64> recorded() const;

  QString _recordFile;
  QString _profileFolder;
  platform::ProcessRunner& _processes;
};

}  // namespace lumra::whatsapp
