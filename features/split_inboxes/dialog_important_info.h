#pragma once

#include "core/ids/unified_object_id.h"

namespace lumra::features {

// Whether the user counts one chat as important; every chat the app has seen has one.
struct DialogImportantInfo {
  core::UnifiedObjectId dialogId;
  bool isImportant = false;

  DialogImportantInfo copyWith(bool important) const { return {dialogId, important}; }
  bool operator==(const DialogImportantInfo&) const = default;
};

}  // namespace lumra::features
