#pragma once

#include <QObject>
#include <QWidget>
#include <functional>

namespace lumra::core {

// Watches the main window: its close and its gaining the focus. The root scope passes the
// aggregator's `onAppWillClose` and `checkConnection`, started without waiting. Every other
// window event is ignored. Stops watching when destroyed.
class AppWindowListener final : public QObject {
 public:
  AppWindowListener(QWidget& window, std::function<void()> onWindowClose,
                    std::function<void()> onWindowFocus);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget& _window;
  std::function<void()> _onWindowClose;
  std::function<void()> _onWindowFocus;
};

}  // namespace lumra::core
