#pragma once

#include <QCoroTask>
#include <QString>
#include <optional>

namespace lumra::platform {

// Read access to the Messages data folder, which the sandbox grants only through the user's
// choice in a folder panel; the grant is kept as a bookmark and restored in later runs.
class MessagesFolderAccess {
 public:
  virtual ~MessagesFolderAccess() = default;
  // The folder of an earlier grant, or none.
  virtual QCoro::Task<std::optional<QString>> restoreAccess() = 0;
  // Shows the folder panel; the folder the user picked (and is now kept), or none when the
  // panel was cancelled.
  virtual QCoro::Task<std::optional<QString>> requestAccess() = 0;
};

}  // namespace lumra::platform
