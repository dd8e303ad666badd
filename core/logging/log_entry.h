#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "core/logging/log_level.h"
#include "core/logging/stack_trace.h"

namespace lumra::core {

struct LogEntry {
  LogLevel level = LogLevel::debug;
  QString message;
  std::optional<QString> error;  // only error entries carry one
  std::optional<StackTrace> stackTrace;
};

// The boxed lines of an entry, colour sequences included, as every output writes them.
QStringList formatLogEntry(const LogEntry& entry);

// The stack lines of an entry: the logger's own frames and empty lines dropped, each
// renumbered from 0 as "#n   frame".
QStringList formatStackTrace(const StackTrace& trace);

}  // namespace lumra::core
