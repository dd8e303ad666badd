#pragma once

#include "platform/device/device_information.h"

namespace lumra::platform {

// Linux stand-in: the DMI product name (the processor architecture where there is none), the
// kernel release and /etc/machine-id.
class LinuxDeviceInformation final : public DeviceInformation {
 public:
  explicit LinuxDeviceInformation(QString machineIdPath = QStringLiteral("/etc/machine-id"))
      : _machineIdPath(std::move(machineIdPath)) {}

  // Throws std::runtime_error when the machine id cannot be read: a key derived from an empty
  // id would be the same on every machine.
  DeviceInfo read() const override;

 private:
  QString _machineIdPath;
};

}  // namespace lumra::platform
