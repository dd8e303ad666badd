#pragma once

#include <QCoroTask>

#include "platform/process/process_runner.h"

namespace lumra::platform {

// Whether this machine's processor is a 64-bit ARM one, as `uname -m` reports it ("arm64" on
// the Mac, "aarch64" on Linux). A `uname` that cannot run or fails reads as not ARM.
QCoro::Task<bool> isArm64Processor(ProcessRunner& processes);

}  // namespace lumra::platform
