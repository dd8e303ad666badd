#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <stdexcept>

namespace lumra::platform {

// What an operating-system tool left behind when it ended.
struct ProcessResult {
  int exitCode = 0;
  QString standardOutput;
  QString standardError;
};

// The program could not be started at all (missing, not executable).
class ProcessStartError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Starts operating-system tools (`hdiutil`, `uname`, `cp`, ...). Arguments always travel as a
// list, never through a shell, so no argument can change what runs.
class ProcessRunner {
 public:
  virtual ~ProcessRunner() = default;

  // Runs `program` to its end; a non-zero exit is a result, not a failure.
  // Fails with ProcessStartError when the program cannot be started.
  virtual QCoro::Task<ProcessResult> run(QString program, QStringList arguments) = 0;
};

}  // namespace lumra::platform
