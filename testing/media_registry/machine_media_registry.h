#pragma once

#include <QDir>
#include <QStandardPaths>
#include <QSysInfo>

namespace lumra::testing {

// Keeps the media backend's plugin registry in the machine's cache, whatever cache folder a test
// or scene points the app at later: rebuilt in a fresh folder, its scan holds the GUI thread at
// the first media player long enough on a loaded machine for Telegram's client to take the app
// for hung and close. Call before the cache folder moves.
inline void useMachineMediaRegistry() {
  if (!qEnvironmentVariableIsEmpty("GST_REGISTRY")) return;
  qputenv("GST_REGISTRY",
          QDir(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation))
              .filePath("gstreamer-1.0/registry." + QSysInfo::buildCpuArchitecture() + ".bin")
              .toUtf8());
}

}  // namespace lumra::testing
