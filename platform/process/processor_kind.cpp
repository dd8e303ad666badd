/*
 * Trims the output of `uname -m` before comparing, as the tool ends it with a newline; errors
 * other than ProcessStartError reach the caller.
 */
#include "platform/process/processor_kind.h"

namespace lumra::platform {

QCoro::Task<bool> isArm64Processor(ProcessRunner& processes) {
  const QStringList arguments{"-m"};
  ProcessResult uname;
  try {
    uname = co_await processes.run("uname", arguments);
  } catch (const ProcessStartError&) {
    co_return false;
  }
  const QString machine = uname.standardOutput.trimmed();
  co_return uname.exitCode == 0 &&
      (machine == QLatin1String("arm64") || machine == QLatin1String("aarch64"));
}

}  // namespace lumra::platform
