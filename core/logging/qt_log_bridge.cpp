#include "core/logging/qt_log_bridge.h"

#include <algorithm>
#include <iterator>
#include <mutex>
#include <vector>

#include "core/gui_thread.h"
#include "core/logging/app_logger_impl.h"
#include "core/uncaught_errors.h"

namespace lumra::core {

namespace {
// Qt's handler is a plain function, so the bridge it leads to is process-wide: the newest of
// the bridges alive (two base scopes can overlap in a run of tests), each removable in any order.
std::mutex bridgeMutex;
std::vector<QtLogBridge*> bridges;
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

// Lines that stay on the console and never reach the log's file or panel.
struct ConsoleOnlyLines {
  const char* category;
  bool debugOnly = false;
  bool offGuiThreadOnly = false;
};
constexpr ConsoleOnlyLines kConsoleOnly[] = {
    // Request and response bodies can hold message texts.
    {"lumra.core.backend"},
    // The WhatsApp worker's diagnostics, the browser's DevTools address among them.
    {"lumra.whatsapp.driver"},
    {"lumra.whatsapp.devtools"},
    {"lumra.imessage", true},
    // The engine's own threads write to the console; its GUI-thread lines join the log.
    {"lumra.telegram.engine", false, true},
};
}  // namespace

QtLogBridge::QtLogBridge(AppLoggerImpl& logger) : _logger(logger) {
  std::lock_guard lock(bridgeMutex);
  if (bridges.empty()) previousHandler = qInstallMessageHandler(&QtLogBridge::handle);
  bridges.push_back(this);
}

QtLogBridge::~QtLogBridge() {
  std::lock_guard lock(bridgeMutex);
  std::erase(bridges, this);
  if (!bridges.empty()) return;
  qInstallMessageHandler(previousHandler);
  previousHandler = nullptr;
}

bool QtLogBridge::staysOnConsole(QtMsgType type, const char* category, bool onGuiThread) {
  if (!category) return false;
  return std::any_of(std::begin(kConsoleOnly), std::end(kConsoleOnly), [&](const auto& lines) {
    return qstrcmp(category, lines.category) == 0 && (!lines.debugOnly || type == QtDebugMsg) &&
           (!lines.offGuiThreadOnly || !onGuiThread);
  });
}

QString QtLogBridge::entryText(const char* category, const QString& message) {
  if (!category || qstrcmp(category, "default") == 0) return message;
  return QString::fromLatin1(category) + QStringLiteral(": ") + message;
}

void QtLogBridge::handle(QtMsgType type, const QMessageLogContext& context,
                         const QString& message) {
  std::unique_lock lock(bridgeMutex);
  const bool onGuiThread = isGuiThread();
  QtLogBridge* bridge = bridges.empty() || staysOnConsole(type, context.category, onGuiThread)
                            ? nullptr
                            : bridges.back();
  const QtMessageHandler previous = previousHandler;
  if (bridge && !onGuiThread) {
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

void QtLogBridge::logError(const QLoggingCategory& category, const QString& message,
                           std::exception_ptr error) {
  if (!category.isCriticalEnabled()) return;
  std::unique_lock lock(bridgeMutex);
  QtLogBridge* bridge = bridges.empty() || !isGuiThread() ||
                                staysOnConsole(QtCriticalMsg, category.categoryName(), true)
                            ? nullptr
                            : bridges.back();
  lock.unlock();
  const std::optional<QString> errorText =
      error ? std::optional(QString::fromStdString(describeError(error))) : std::nullopt;
  if (!bridge || insideHandler || !bridge->_logger.isInitialised()) {
    QDebug line = QMessageLogger().critical(category).noquote();
    line << message;
    if (errorText) line << *errorText;
    return;
  }
  insideHandler = true;
  bridge->_logger.log({LogLevel::error, message, errorText, {}});
  insideHandler = false;
}

void QtLogBridge::route(QtMsgType type, const QString& text) {
  if (!_logger.isInitialised()) {
    if (previousHandler) previousHandler(type, QMessageLogContext(), text);
    return;
  }
  insideHandler = true;
  _logger.log({levelOf(type), text, {}, {}});
  insideHandler = false;
}

}  // namespace lumra::core
