#pragma once

#include <QCoroTask>

#include "core/completer.h"

namespace lumra::core {

// Completes `ended` once `task` has ended, however it ended: its waiters share one run of it.
inline QCoro::Task<> completeWhenEnded(QCoro::Task<> task, Completer<> ended) {
  struct Complete {
    Completer<> ended;
    ~Complete() { ended.complete(); }
  } complete{std::move(ended)};
  co_await std::move(task);
}

}  // namespace lumra::core
