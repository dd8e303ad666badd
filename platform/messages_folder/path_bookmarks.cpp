/*
 * Uses the folder's UTF-8 path itself as bookmark data, so resolve() simply decodes what create()
 * encoded.
 */
#include "platform/messages_folder/path_bookmarks.h"

#include <QFileInfo>

namespace lumra::platform {

BookmarkCreation PathBookmarks::create(const QString& folder) {
  return {.data = folder.toUtf8()};
}

BookmarkResolution PathBookmarks::resolve(const QByteArray& data) {
  const auto path = QString::fromUtf8(data);
  if (path.isEmpty()) return {.error = QString::fromLatin1(kNoPathError)};
  // A stale result still carries its path and no error, so callers must look at both fields.
  return {.path = path, .stale = !QFileInfo(path).isDir()};
}

bool PathBookmarks::startAccessing(const QString& folder) {
  const QFileInfo info(folder);
  // On a directory, read permission lists the names and execute permission lets files inside be
  // reached.
  return info.isDir() && info.isReadable() && info.isExecutable();
}

}  // namespace lumra::platform
