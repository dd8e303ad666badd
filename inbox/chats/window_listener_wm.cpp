#include "inbox/chats/window_listener_wm.h"

#include <QEvent>

namespace lumra::inbox {

void WindowListenerWm::initWindowListener(QWidget* window) {
  _window = window;
  if (!window) return;
  window->installEventFilter(this);
  _fullScreen.set(window->isFullScreen());
}

void WindowListenerWm::disposeWindowListener() {
  if (_window) _window->removeEventFilter(this);
  _window = nullptr;
}

bool WindowListenerWm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == _window && event->type() == QEvent::WindowStateChange) {
    const bool isFullScreen = _window->isFullScreen();
    if (isFullScreen != _fullScreen.value()) _onWindowFullScreenChanged(isFullScreen);
  }
  return false;
}

void WindowListenerWm::_onWindowFullScreenChanged(bool isFullScreen) {
  _fullScreen.set(isFullScreen);
  _overrideWindowButtons(isFullScreen ? kFullScreenOrigin : kWindowOrigin);
}

void WindowListenerWm::_overrideWindowButtons(QPoint origin) {
  _chrome.moveButton(platform::WindowButton::close, origin);
  _chrome.moveButton(platform::WindowButton::minimise, origin + QPoint(kButtonSpacing, 0));
  _chrome.moveButton(platform::WindowButton::zoom, origin + QPoint(2 * kButtonSpacing, 0));
}

}  // namespace lumra::inbox
