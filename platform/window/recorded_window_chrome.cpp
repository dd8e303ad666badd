/*
 * Implements the window chrome by appending each request to one list in call order, leaving the
 * window itself untouched.
 */
#include "platform/window/window_chrome.h"

namespace lumra::platform {

std::unique_ptr<WindowChrome> WindowChrome::create() {
  return std::make_unique<RecordedWindowChrome>();
}

void RecordedWindowChrome::hideTitleBar(QWindow&) {
  _calls.push_back({"hideTitleBar", {}});
}

void RecordedWindowChrome::moveButton(WindowButton button, QPoint offset) {
  // Indexed by the enumerator's value, so the order must follow WindowButton: zoom is 2 and gives
  // "move zoom".
  static constexpr const char* kNames[] = {"close", "minimise", "zoom"};
  _calls.push_back({QString("move ") + kNames[static_cast<int>(button)], offset});
}

void RecordedWindowChrome::setVisibleOnAllWorkspaces(QWindow&, bool visible,
                                                     bool visibleOnFullScreen) {
  // The flags are written as numbers: true and false give "visibleOnAllWorkspaces 1 0".
  _calls.push_back(
      {QString("visibleOnAllWorkspaces %1 %2").arg(visible).arg(visibleOnFullScreen), {}});
}

}  // namespace lumra::platform
