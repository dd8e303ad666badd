#include "core/utils/app_window_listener.h"

#include <QEvent>

namespace lumra::core {

AppWindowListener::AppWindowListener(QWidget& window, std::function<void()> onWindowClose,
                                     std::function<void()> onWindowFocus)
    : _window(window),
      _onWindowClose(std::move(onWindowClose)),
      _onWindowFocus(std::move(onWindowFocus)) {
  _window.installEventFilter(this);
}

bool AppWindowListener::eventFilter(QObject* watched, QEvent* event) {
  if (watched == &_window) {
    if (event->type() == QEvent::Close) {
      _onWindowClose();
    } else if (event->type() == QEvent::WindowActivate) {
      _onWindowFocus();
    }
  }
  return false;  // the window handles every event as before
}

}  // namespace lumra::core
