#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QWidget>

#include "core/observable.h"
#include "platform/window/window_chrome.h"

namespace lumra::inbox {

// Whether the main window is full screen, and the window buttons placed for it: at (20, 23)
// in a window and (7, 7) in full screen, each button 20 px right of the one before.
class WindowListenerWm : public QObject {
 public:
  static constexpr QPoint kWindowOrigin{20, 23};
  static constexpr QPoint kFullScreenOrigin{7, 7};
  static constexpr int kButtonSpacing = 20;

  explicit WindowListenerWm(platform::WindowChrome& chrome) : _chrome(chrome) {}

  core::ValueNotifier<bool>& fullScreen() { return _fullScreen; }

  // Follows `window`'s full-screen changes; the buttons stay where the app put them at start.
  void initWindowListener(QWidget* window);
  void disposeWindowListener();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void _onWindowFullScreenChanged(bool isFullScreen);
  void _overrideWindowButtons(QPoint origin);

  platform::WindowChrome& _chrome;
  QPointer<QWidget> _window;
  core::ValueNotifier<bool> _fullScreen{false};
};

}  // namespace lumra::inbox
