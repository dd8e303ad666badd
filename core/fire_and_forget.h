#pragma once

#include <QCoroTask>
#include <string>

namespace lumra::core {

// Starts `task` without awaiting it; a failure goes to the uncaught-error handler with
// `context` naming what was running. The task keeps running after this returns.
void fireAndForget(QCoro::Task<> task, std::string context);

}  // namespace lumra::core
