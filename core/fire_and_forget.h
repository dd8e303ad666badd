#pragma once

#include <QCoroTask>
#include <chrono>
#include <cstddef>
#include <string>

namespace lumra::core {

// Starts `task` without awaiting it; a failure goes to the uncaught-error handler with
// `context` naming what was running. The task keeps running after this returns.
void fireAndForget(QCoro::Task<> task, std::string context);

// How many tasks started with `fireAndForget` on the calling thread have not ended yet: a
// thread that owns what they use runs its event loop until none is left before it ends.
std::size_t runningDetachedTasks();

// Runs the calling thread's event loop until the tasks started on it have ended, or `timeout`
// passed; answers how many are left.
std::size_t finishDetachedTasks(std::chrono::milliseconds timeout);

}  // namespace lumra::core
