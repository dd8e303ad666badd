#pragma once

#include <QString>
#include <exception>
#include <optional>

#include "core/logging/log_entry.h"

namespace lumra::core {

// What repositories and screens log through. Entries carry ids and context, never tokens,
// passwords or message texts a user would not want on disk.
class AppLogger {
 public:
  virtual ~AppLogger() = default;

  virtual void log(LogEntry entry) = 0;

  void d(const QString& message) { log({LogLevel::debug, message, {}, {}}); }
  void i(const QString& message) { log({LogLevel::info, message, {}, {}}); }
  void w(const QString& message) { log({LogLevel::warning, message, {}, {}}); }
  // Without a stack trace, an entry with an error shows the stack of this call.
  void e(const QString& message, std::optional<QString> error = std::nullopt,
         std::optional<StackTrace> stackTrace = std::nullopt) {
    log({LogLevel::error, message, std::move(error), std::move(stackTrace)});
  }
  void e(const QString& message, std::exception_ptr error,
         std::optional<StackTrace> stackTrace = std::nullopt);
};

}  // namespace lumra::core
