#pragma once

#include <QObject>
#include <QString>
#include <exception>
#include <functional>
#include <string>

#include "core/logging/app_logger.h"

namespace lumra::core {

// The two places uncaught errors end up: each writes an error entry naming the hook, then
// sends the error to the crash-report service as fatal. The process goes on.
class UncaughtErrorHooks {
 public:
  using ReportFatal = std::function<void(const QString& error, const StackTrace& stackTrace)>;

  static constexpr char kWidgetHookName[] = "Widget event hook";
  static constexpr char kDispatcherHookName[] = "Uncaught error hook";

  UncaughtErrorHooks(AppLogger& logger, ReportFatal reportFatal);
  // Hands uncaught errors back to Qt's message handler.
  ~UncaughtErrorHooks();
  UncaughtErrorHooks(const UncaughtErrorHooks&) = delete;
  UncaughtErrorHooks& operator=(const UncaughtErrorHooks&) = delete;

  // Makes `onUncaughtError` the process's uncaught-error handler (core/uncaught_errors.h).
  void install();

  // An exception that escaped a widget's event handler (building, layout, painting); the
  // application's notify() reports it with the context kWidgetEventContext.
  void onWidgetError(std::exception_ptr error);
  // Every other failure nobody awaited; `context` says what was running. Any thread.
  void onUncaughtError(const std::string& context, std::exception_ptr error);

 private:
  void record(const QString& message, const QString& error, const StackTrace& stackTrace);

  AppLogger& _logger;
  ReportFatal _reportFatal;
  QObject _context;  // drops hops from other threads once the hooks are gone
};

}  // namespace lumra::core
