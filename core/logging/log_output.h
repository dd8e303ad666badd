#pragma once

#include <QStringList>

namespace lumra::core {

// One destination of log entries; an entry arrives as its formatted lines.
class LogOutput {
 public:
  virtual ~LogOutput() = default;
  virtual void output(const QStringList& lines) = 0;
};

}  // namespace lumra::core
