#pragma once

#include "core/fire_and_forget.h"
#include "core/update/update_repository.h"

namespace lumra::inbox {

// The update banner's source and action.
class UpdateAppWm {
 public:
  explicit UpdateAppWm(core::UpdateRepository* update) : _update(update) {}

  // Null while the app has no update checker.
  core::ValueNotifier<bool>* canUpdateNotifier() {
    return _update ? &_update->updateAvailable() : nullptr;
  }
  void updateApp() {
    if (_update) core::fireAndForget(_update->updateAndRestart(), "UpdateRepository.updateAndRestart");
  }

 private:
  core::UpdateRepository* _update;
};

}  // namespace lumra::inbox
