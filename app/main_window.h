#pragma once

#include <QWidget>

#include "platform/window/window_chrome.h"
#include "platform/window/window_focus.h"

namespace lumra::app {

// The single main window: "Lumra", 1200 × 800 on #0A0A0A, the title bar hidden and the window
// buttons at the app's positions; shown and focused once the event loop runs. It keeps room
// for the chat list beside a chat, carries the app icon, and ⌘Q (Ctrl+Q here) closes it, which
// quits the app as the app menu's Quit does.
class MainWindow final : public QWidget, public platform::WindowFocus {
 public:
  static constexpr QSize kSize{1200, 800};
  static constexpr QSize kMinimumSize{720, 480};
  static constexpr QRgb kBackground = 0xFF0A0A0A;

  explicit MainWindow(platform::WindowChrome& chrome);

  // Places `content` as the window's only child.
  void setContent(QWidget* content);
  // Shows and focuses the window when the event loop next runs.
  void showWhenReady();
  // Shows the window above the others with the keyboard focus.
  void bringToFront() override;

 private:
  platform::WindowChrome& _chrome;
};

}  // namespace lumra::app
