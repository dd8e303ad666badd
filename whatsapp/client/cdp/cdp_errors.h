#pragma once

#include <QString>
#include <exception>

#include "core/errors.h"

namespace lumra::whatsapp::cdp {

// The DevTools connection failed, was closed, or the browser refused a command.
class DevToolsError : public core::Error {
 public:
  using Error::Error;
};

// A command or a wait got no answer within its time.
class TimeoutError : public DevToolsError {
 public:
  using DevToolsError::DevToolsError;
};

inline std::exception_ptr timeoutError(const QString& message) {
  return std::make_exception_ptr(TimeoutError(message.toStdString()));
}

// The browser answered a command with an error; `reason` is the browser's own text.
class CommandRefusedError : public DevToolsError {
 public:
  CommandRefusedError(const QString& method, QString reason)
      : DevToolsError((method + ": " + reason).toStdString()), _reason(std::move(reason)) {}
  const QString& reason() const { return _reason; }

 private:
  QString _reason;
};

// The tab a command went to closed before answering it; the browser never will.
class TargetClosedError : public DevToolsError {
 public:
  using DevToolsError::DevToolsError;
};

// The tab closed before a script was sent to it: the script did not run.
class ScriptNotRunError : public TargetClosedError {
 public:
  using TargetClosedError::TargetClosedError;
};

// The script was called off before it was sent: it did not run, and will not.
class ScriptCalledOffError : public ScriptNotRunError {
 public:
  using ScriptNotRunError::ScriptNotRunError;
};

// A script threw in the page; the message is the page's own error text.
class PageError : public DevToolsError {
 public:
  using DevToolsError::DevToolsError;
};

}  // namespace lumra::whatsapp::cdp
