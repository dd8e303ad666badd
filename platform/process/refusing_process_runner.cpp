/*
 * Throws inside a coroutine, which the unreached `co_return` makes it, so the error surfaces on
 * `co_await`.
 */
#include "platform/process/refusing_process_runner.h"

namespace lumra::platform {

QCoro::Task<ProcessResult> RefusingProcessRunner::run(QString program, QStringList) {
  throw ProcessStartError("No program is started on this machine: " + program.toStdString());
  co_return {};
}

}  // namespace lumra::platform
