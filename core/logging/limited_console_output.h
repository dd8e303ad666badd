#pragma once

#include <QString>
#include <functional>

#include "core/logging/log_output.h"

namespace lumra::core {

// The console: at most 30 lines of an entry, then how many were left out, so long errors
// and stack traces do not flood it.
class LimitedConsoleOutput final : public LogOutput {
 public:
  static constexpr int kMaxLines = 30;
  using Print = std::function<void(const QString& line)>;

  // Prints to standard error unless told otherwise.
  explicit LimitedConsoleOutput(Print print = printToStandardError);
  void output(const QStringList& lines) override;

  static void printToStandardError(const QString& line);

 private:
  Print _print;
};

}  // namespace lumra::core
