#pragma once

#include <QDateTime>
#include <optional>

#include "core/ids/unified_object_id.h"

namespace lumra::core {

// A dialog's mute settings inside the app: muted for good, or until a point in time.
struct DialogNotificationSettings {
  UnifiedObjectId dialogId;
  bool muted = false;
  std::optional<QDateTime> mutedUntil{};

  // Muted for good, or until a time after `now`.
  bool isMutedAt(const QDateTime& now) const { return muted || (mutedUntil && *mutedUntil > now); }

  bool operator==(const DialogNotificationSettings&) const = default;
};

}  // namespace lumra::core
