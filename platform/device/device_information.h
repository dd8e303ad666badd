#pragma once

#include <QString>

namespace lumra::platform {

struct DeviceInfo {
  QString modelIdentifier;  // the machine's model, e.g. a Mac's "MacBookPro18,3"
  QString osRelease;        // the operating system's release
  QString systemGuid;       // an id of this machine that survives reinstalling the app
};

// What the platform tells about the machine the app runs on.
class DeviceInformation {
 public:
  virtual ~DeviceInformation() = default;
  virtual DeviceInfo read() const = 0;
};

}  // namespace lumra::platform
