#pragma once

#include <QCoroTask>
#include <QObject>
#include <QWidget>
#include <chrono>
#include <functional>
#include <memory>

namespace lumra::core {

// Watches the main window: its close and its gaining the focus. The root scope passes the
// aggregator's `onAppWillClose` and `checkConnection`; focus is reported without waiting. A
// close, and a quit the system asks for, are held: the window hides, and the app quits once
// `onWindowClose` has ended, or `closeTimeout` has passed, so that what the app started outside
// itself (a browser) ends before the process does. Every other event is left alone. Stops
// watching when destroyed.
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
  // Set once the close has ended: the app's own quit then goes through.
  std::shared_ptr<bool> _quitting = std::make_shared<bool>(false);
};

}  // namespace lumra::core
