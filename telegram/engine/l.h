#pragma once

#include <QLoggingCategory>
#include <QString>
#include <exception>

Q_DECLARE_LOGGING_CATEGORY(lcTelegramEngine)

namespace lumra::telegram {

// The engine's log lines. Each begins with the name of the class that writes it
// ("TdlibClient-C3 Started"); they go out through the engine's logging category, which the
// app's logger consumes. An error on the GUI thread becomes an entry of its own, with the
// error and the stack trace. Never pass a request body: it can carry the two-step password.
struct L {
  static void d(const QString& line);
  static void w(const QString& line);
  static void e(const QString& line, std::exception_ptr error = nullptr);
};

}  // namespace lumra::telegram
