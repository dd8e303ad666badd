#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

#include "core/ids/unified_object_id.h"

namespace lumra::core {

// The app's stored unsent text of a dialog.
struct DraftModel {
  UnifiedObjectId dialogId;
  QString content;
  std::optional<QDateTime> updatedAt{};

  bool operator==(const DraftModel&) const = default;
};

}  // namespace lumra::core
