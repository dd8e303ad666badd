#pragma once

#include "platform/process/process_runner.h"

namespace lumra::platform {

// A machine where no program may be started: every start fails as a missing program would.
class RefusingProcessRunner final : public ProcessRunner {
 public:
  QCoro::Task<ProcessResult> run(QString program, QStringList arguments) override;
};

}  // namespace lumra::platform
