#pragma once

#include <QCoroTask>

namespace lumra::core {

// What the first-run setup asks of the iMessage module: read access to the Messages folder,
// the permission to automate the Messages app, and releasing a start that waits for the
// folder. GUI thread only.
class IMessageSetup {
 public:
  virtual ~IMessageSetup() = default;

  // True when access granted in an earlier run could be restored. Never fails.
  virtual QCoro::Task<bool> hasMessagesDbPathAccess() = 0;
  // Restores earlier access, else asks the user for the folder; true when the granted folder
  // holds "chat.db". Never fails.
  virtual QCoro::Task<bool> requestMessagesDbPathAccess() = 0;
  // True when the automation script ran with success. Never fails.
  virtual QCoro::Task<bool> hasAccessibilityPermission() = 0;
  // Lets a start that waits for the Messages folder go on; later calls change nothing.
  virtual void markModuleAsReadyToInit() = 0;
};

}  // namespace lumra::core
