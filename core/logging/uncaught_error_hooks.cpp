/*
 * Connects the process-wide uncaught-error handler to the logger; the context string picks the
 * widget path or the general one, and both end in record(). The handler captures this object, so
 * the destructor has to clear it.
 */
#include "core/logging/uncaught_error_hooks.h"

#include "core/gui_thread.h"
#include "core/uncaught_errors.h"

namespace lumra::core {

UncaughtErrorHooks::UncaughtErrorHooks(AppLogger& logger, ReportFatal reportFatal)
    : _logger(logger), _reportFatal(std::move(reportFatal)) {}

UncaughtErrorHooks::~UncaughtErrorHooks() {
  setUncaughtErrorHandler({});
}

void UncaughtErrorHooks::install() {
  setUncaughtErrorHandler([this](const std::string& context, std::exception_ptr error) {
    if (context == kWidgetEventContext) {
      onWidgetError(error);
    } else {
      onUncaughtError(context, error);
    }
  });
}

// Records without a thread hop, so it belongs on the GUI thread.
void UncaughtErrorHooks::onWidgetError(std::exception_ptr error) {
  record(QLatin1String(kWidgetHookName), QString::fromStdString(describeError(error)),
         StackTrace::current());
}

void UncaughtErrorHooks::onUncaughtError(const std::string& context, std::exception_ptr error) {
  const QString message = QLatin1String(kDispatcherHookName) + QStringLiteral(" (") +
                          QString::fromStdString(context) + ')';
  const QString text = QString::fromStdString(describeError(error));
  // Taken before the hop, as the GUI thread would show its own stack instead.
  const StackTrace stackTrace = StackTrace::current();
  if (isGuiThread()) {
    record(message, text, stackTrace);
  } else {
    // The lambda owns copies, because it runs after this call may have returned.
    postToGuiThread(&_context,
                    [this, message, text, stackTrace] { record(message, text, stackTrace); });
  }
}

void UncaughtErrorHooks::record(const QString& message, const QString& error,
                                const StackTrace& stackTrace) {
  // Logged first, so the entry is already written if the report throws.
  _logger.e(message, error, stackTrace);
  if (_reportFatal) _reportFatal(error, stackTrace);
}

}  // namespace lumra::core
