#pragma once

#include <QCoroTask>
#include <QObject>
#include <QWidget>
#include <chrono>
#include <functional>

namespace lumra::core {

// Watches the main window: its close and its gaining the focus. The root scope passes the
// aggregator's `onAppWillClose` and `checkConnection`; focus is reported without waiting. A
// close (also one of a quit the system asks for) is held: the window hides, and the app quits
// once `onWindowClose` has ended, or `closeTimeout` has passed, so that what the app started
// outside itself (a browser) ends before the process does. Every other window event is
// ignored. Stops watching when destroyed.
class AppWindowListener final : public QObject {
 public:
  // Covers a browser that must be killed after its grace to end on its own.
  static constexpr std::chrono::milliseconds kCloseTimeout{10'000};

  AppWindowListener(QWidget& window, std::function<QCoro::Task<>()> onWindowClose,
                    std::function<void()> onWindowFocus,
                    std::chrono::milliseconds closeTimeout = kCloseTimeout);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void close();

  QWidget& _window;
  std::function<QCoro::Task<>()> _onWindowClose;
  std::function<void()> _onWindowFocus;
  std::chrono::milliseconds _closeTimeout;
  bool _closing = false;
};

}  // namespace lumra::core
