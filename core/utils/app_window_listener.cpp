#include "core/utils/app_window_listener.h"

#include <QCoreApplication>
#include <QEvent>

#include "core/complete_when_ended.h"
#include "core/errors.h"
#include "core/fire_and_forget.h"
#include "core/logging/log_categories.h"
#include "core/wait_with_deadline.h"

namespace lumra::core {

namespace {

// Captures nothing of the listener, which may go before the bound does.
QCoro::Task<> quitOnceEnded(Completer<> ended, std::chrono::milliseconds timeout,
                            std::shared_ptr<bool> quitting) {
  try {
    co_await waitWithDeadline(ended, timeout,
                              std::make_exception_ptr(Error("The app's close ran out of time")));
  } catch (const Error& error) {
    qCWarning(lcCore) << error.what();
  }
  *quitting = true;
  QCoreApplication::quit();
}

}  // namespace

AppWindowListener::AppWindowListener(QWidget& window, std::function<QCoro::Task<>()> onWindowClose,
                                     std::function<void()> onWindowFocus,
                                     std::chrono::milliseconds closeTimeout)
    : _window(window),
      _onWindowClose(std::move(onWindowClose)),
      _onWindowFocus(std::move(onWindowFocus)),
      _closeTimeout(closeTimeout) {
  // On the application, which sees the window's events and its own quit requests: Qt takes
  // a quit for granted once its windows are hidden, which the close does before it has ended.
  QCoreApplication::instance()->installEventFilter(this);
}

bool AppWindowListener::eventFilter(QObject* watched, QEvent* event) {
  if (watched == QCoreApplication::instance() && event->type() == QEvent::Quit) {
    if (*_quitting) return false;
    // A quit the system asks for (a log-out, SIGTERM) closes as the window's close does.
    if (!_closing) close();
    event->ignore();
    return true;
  }
  if (watched != &_window) return false;
  if (event->type() == QEvent::Close) {
    // Once closing, the quit's own close goes through, also when something showed the window
    // again meanwhile: refusing it would cancel the quit.
    if (_closing) return false;
    // Refused, so that a quit the system asks for waits too; the app quits once closed.
    event->ignore();
    close();
    return true;
  }
  if (event->type() == QEvent::WindowActivate) _onWindowFocus();
  return false;  // the window handles every other event as before
}

void AppWindowListener::close() {
  _closing = true;
  _window.hide();
  Completer<> ended;
  fireAndForget(completeWhenEnded(_onWindowClose(), ended), "closing the app");
  fireAndForget(quitOnceEnded(ended, _closeTimeout, _quitting), "quitting the app");
}

}  // namespace lumra::core
