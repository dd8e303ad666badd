#pragma once

#include <QFile>

namespace lumra::core {

// Whether Qt has loaded any of the machine's image plugins into this process.
inline bool anyImagePluginLoaded() {
  QFile maps("/proc/self/maps");
  return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/imageformats/");
}

}  // namespace lumra::core
