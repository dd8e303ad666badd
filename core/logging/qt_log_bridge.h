#pragma once

#include <QLoggingCategory>
#include <QObject>
#include <QString>
#include <QtGlobal>
#include <exception>

namespace lumra::core {

class AppLoggerImpl;

// Routes Qt's messages (qCDebug, qCInfo, qCWarning, qCCritical on any category) into the app
// logger while it lives: debug, info, warning and error entries, the category in front of
// the text. Messages from other threads hop to the GUI thread. Until the logger is
// initialised, for messages raised while an entry is being written, and for the lines that
// must stay off the log (`staysOnConsole`), Qt's previous handler prints them as before.
class QtLogBridge {
 public:
  explicit QtLogBridge(AppLoggerImpl& logger);
  // The last bridge to go puts the previous handler back.
  ~QtLogBridge();
  QtLogBridge(const QtLogBridge&) = delete;
  QtLogBridge& operator=(const QtLogBridge&) = delete;

  // Request logs, the WhatsApp driver's and DevTools' lines, the iMessage module's debug lines
  // and the Telegram engine's lines from its own threads.
  static bool staysOnConsole(QtMsgType type, const char* category, bool onGuiThread);
  // The entry text for a message of `category` ("default" stays unnamed).
  static QString entryText(const char* category, const QString& message);
  // An error of `category` as an entry of its own: `message` as given, then `error` (when set)
  // and the stack of this call. Where the bridge would not take the category's critical line
  // (another thread among them), that line instead: `message` and the error's text.
  static void logError(const QLoggingCategory& category, const QString& message,
                       std::exception_ptr error = nullptr);

 private:
  static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message);
  void route(QtMsgType type, const QString& text);

  AppLoggerImpl& _logger;
  QObject _context;  // drops hops from other threads once the bridge is gone
};

}  // namespace lumra::core
