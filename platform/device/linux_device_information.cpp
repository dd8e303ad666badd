/*
 * Gathers the machine's model, kernel release and id from text files and QSysInfo. The model has a
 * fallback, whereas an empty id ends the read with an exception and no partial result.
 */
#include "platform/device/linux_device_information.h"

#include <QFile>
#include <QSysInfo>
#include <stdexcept>

namespace lumra::platform {

namespace {
QString readTrimmed(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll()).trimmed();
}
}  // namespace

DeviceInfo LinuxDeviceInformation::read() const {
  DeviceInfo info;
  info.modelIdentifier = readTrimmed(QStringLiteral("/sys/devices/virtual/dmi/id/product_name"));
  // A missing, unreadable or blank file all arrive here as an empty string, so each leads to the
  // fallback.
  if (info.modelIdentifier.isEmpty()) info.modelIdentifier = QSysInfo::currentCpuArchitecture();
  info.osRelease = QSysInfo::kernelVersion();
  info.systemGuid = readTrimmed(_machineIdPath);
  if (info.systemGuid.isEmpty()) {
    throw std::runtime_error("The machine id is missing: " + _machineIdPath.toStdString());
  }
  return info;
}

}  // namespace lumra::platform
