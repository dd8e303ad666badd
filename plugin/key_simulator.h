#pragma once

#include <QtGlobal>

#include "platform/plugin_platform.h"

namespace lumra::plugin {

// Posts key presses to the Messages app.
class KeySimulator {
 public:
  static constexpr quint16 kReturn = 36;
  static constexpr quint16 kEscape = 53;

  KeySimulator() = delete;

  // Pauses 0.05 s, then posts the key's down and up events. Skipped when the events cannot be
  // made; throws NotFrontmostError, posting nothing, when Messages is not the frontmost app.
  static void press(const platform::PluginPlatform& platform, quint16 keyCode);
};

}  // namespace lumra::plugin
