#pragma once

#include <QDateTime>
#include <QString>
#include <QtGlobal>
#include <optional>

#include "core/dialogs/dialog_primary_info.h"
#include "core/ids/unified_object_id.h"

namespace lumra::features {

// The app's record of one group chat: the name given when it was first needed, the
// messenger's own name, the user's name and a local photo.
struct GroupEntity {
  qint64 id = 0;
  core::UnifiedObjectId dialogId;
  std::optional<QString> customName;
  std::optional<QString> nativeName;
  std::optional<QDateTime> nativeNameTime;
  QString defaultName;
  std::optional<QString> photoPath;

  // The custom name, else the native name, else the default name.
  const QString& name() const {
    if (customName) return *customName;
    if (nativeName) return *nativeName;
    return defaultName;
  }
  // The image at the photo path; none without a photo.
  std::optional<core::DialogAvatar> photoProvider() const {
    if (!photoPath || photoPath->isEmpty()) return std::nullopt;
    return core::DialogAvatar{*photoPath};
  }

  bool operator==(const GroupEntity&) const = default;
};

struct CreateGroupEntity {
  core::UnifiedObjectId dialogId;
  QString defaultName;
};

// A missing photo path clears the photo; callers that keep it pass the stored path.
struct UpdateGroupEntity {
  QString name;
  std::optional<QString> photoPath;
};

}  // namespace lumra::features
