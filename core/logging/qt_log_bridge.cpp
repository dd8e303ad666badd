#include "core/logging/qt_log_bridge.h"

#include <mutex>

#include "core/gui_thread.h"
#include "core/logging/app_logger_impl.h"

namespace lumra::core {

namespace {
// Qt's handler is a plain function, so the bridge it leads to is process-wide.
std::mutex bridgeMutex;
QtLogBridge* activeBridge = nullptr;
QtMessageHandler previousHandler = nullptr;
thread_local bool insideHandler = false;

LogLevel levelOf(QtMsgType type) {
  switch (type) {
    case QtDebugMsg:
      return LogLevel::debug;
    case QtInfoMsg:
      return LogLevel::info;
    case QtWarningMsg:
      return LogLevel::warning;
    case QtCriticalMsg:
    case QtFatalMsg:
      return LogLevel::error;
  }
  return LogLevel::debug;
}
}  // namespace

QtLogBridge::QtLogBridge(AppLoggerImpl& logger) : _logger(logger) {
  std::lock_guard lock(bridgeMutex);
  activeBridge = this;
  _previous = qInstallMessageHandler(&QtLogBridge::handle);
  previousHandler = _previous;
}

QtLogBridge::~QtLogBridge() {
  std::lock_guard lock(bridgeMutex);
  qInstallMessageHandler(_previous);
  activeBridge = nullptr;
  previousHandler = nullptr;
}

QString QtLogBridge::entryText(const char* category, const QString& message) {
  if (!category || qstrcmp(category, "default") == 0) return message;
  return QString::fromLatin1(category) + QStringLiteral(": ") + message;
}

void QtLogBridge::handle(QtMsgType type, const QMessageLogContext& context,
                         const QString& message) {
  std::unique_lock lock(bridgeMutex);
  QtLogBridge* bridge = activeBridge;
  const QtMessageHandler previous = previousHandler;
  if (bridge && !isGuiThread()) {
    const QString text = entryText(context.category, message);
    postToGuiThread(&bridge->_context, [bridge, type, text] { bridge->route(type, text); });
    return;
  }
  // The bridge is built and destroyed on the GUI thread, so it cannot go away from here on.
  lock.unlock();
  if (bridge && !insideHandler && bridge->_logger.isInitialised()) {
    bridge->route(type, entryText(context.category, message));
  } else if (previous) {
    previous(type, context, message);
  }
}

void QtLogBridge::route(QtMsgType type, const QString& text) {
  if (!_logger.isInitialised()) {
    if (_previous) _previous(type, QMessageLogContext(), text);
    return;
  }
  insideHandler = true;
  _logger.log({levelOf(type), text, {}, {}});
  insideHandler = false;
}

}  // namespace lumra::core
