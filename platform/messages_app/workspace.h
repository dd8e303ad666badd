#pragma once

#include <QString>
#include <QUrl>
#include <optional>
#include <vector>

namespace lumra::platform {

struct RunningApplication {
  std::optional<QString> bundleIdentifier;
  qint64 processIdentifier = 0;
};

// The desktop's running applications and the opening of addresses by whichever application
// claims their scheme.
class Workspace {
 public:
  virtual ~Workspace() = default;

  // In the workspace's order.
  virtual std::vector<RunningApplication> runningApplications() = 0;
  // The bundle identifier of the application that receives key presses, if any.
  virtual std::optional<QString> frontmostApplication() = 0;
  // False when no application took the address.
  virtual bool openUrl(const QUrl& url) = 0;
};

}  // namespace lumra::platform
