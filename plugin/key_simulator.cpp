/*
 * Types one key into Messages by posting a down and an up event.
 */
#include "plugin/key_simulator.h"

#include "plugin/action_errors.h"
#include "plugin/element_finder.h"
#include "plugin/pause.h"

namespace lumra::plugin {

void KeySimulator::press(const platform::PluginPlatform& platform, quint16 keyCode) {
  pause(std::chrono::milliseconds(50));
  // Looked up after the pause, so an app switch during those 50 ms is noticed.
  if (platform.workspace.frontmostApplication() != QLatin1String(ElementFinder::kMessagesBundleId))
    throw NotFrontmostError();
  auto& keys = platform.keyEvents;
  const auto down = keys.createKeyboardEvent(keyCode, true);
  const auto up = keys.createKeyboardEvent(keyCode, false);
  // Both events exist before either is posted.
  if (!down || !up) return;
  keys.post(*down);
  keys.post(*up);
}

}  // namespace lumra::plugin
