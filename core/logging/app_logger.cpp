/*
 * Logs a caught exception by turning it into text and forwarding to the text overload.
 */
#include "core/logging/app_logger.h"

#include "core/uncaught_errors.h"

namespace lumra::core {

void AppLogger::e(const QString& message, std::exception_ptr error,
                  std::optional<StackTrace> stackTrace) {
  e(message, QString::fromStdString(describeError(error)), std::move(stackTrace));
}

}  // namespace lumra::core
