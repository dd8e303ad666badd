#pragma once

#include "platform/process/process_runner.h"

namespace lumra::platform {

// Runs the tools of this machine with QProcess.
class SystemProcessRunner final : public ProcessRunner {
 public:
  QCoro::Task<ProcessResult> run(QString program, QStringList arguments) override;
};

}  // namespace lumra::platform
