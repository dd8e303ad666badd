#pragma once

#include <QCoroTask>
#include <QString>

namespace lumra::platform {

// Runs AppleScript that drives the Messages app; the first run makes the system ask the user
// whether this app may control Messages.
class MessagesAutomation {
 public:
  virtual ~MessagesAutomation() = default;
  // The script runner's exit code; fails only when the runner cannot be started.
  virtual QCoro::Task<int> runScript(QString script) = 0;
};

}  // namespace lumra::platform
