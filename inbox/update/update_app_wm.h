#pragma once

#include <QCoroTask>

#include "core/observable.h"
#include "core/update/update_repository.h"

namespace lumra::inbox {

// The update banner's state: whether an update waits, and installing it.
class UpdateAppWm {
 public:
  explicit UpdateAppWm(core::UpdateRepository& update) : _update(update) {}

  core::ValueNotifier<bool>& canUpdateNotifier() { return _update.updateAvailable(); }
  QCoro::Task<> updateApp() { return _update.updateAndRestart(); }

 private:
  core::UpdateRepository& _update;
};

}  // namespace lumra::inbox
