#pragma once

#include "platform/messages_folder/bookmarks.h"

namespace lumra::platform {

// The Linux stand-in: a bookmark is the folder's path. A folder that is gone makes it stale, an
// unreadable one refuses access, and data without a path cannot be resolved.
class PathBookmarks final : public Bookmarks {
 public:
  static constexpr char kNoPathError[] = "The bookmark data holds no folder path.";

  BookmarkCreation create(const QString& folder) override;
  BookmarkResolution resolve(const QByteArray& data) override;
  bool startAccessing(const QString& folder) override;
};

}  // namespace lumra::platform
