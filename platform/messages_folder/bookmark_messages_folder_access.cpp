/*
 * Keeps the granted folder as a UTF-8 path in a bookmark file, which requestAccess() writes and
 * restoreAccess() reads back. The folder's existence is checked on restoring, not on granting.
 */
#include "platform/messages_folder/bookmark_messages_folder_access.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace lumra::platform {

QCoro::Task<std::optional<QString>> BookmarkMessagesFolderAccess::restoreAccess() {
  QFile bookmark(_bookmarkFile);
  if (!bookmark.open(QIODevice::ReadOnly)) co_return std::nullopt;
  const auto folder = QString::fromUtf8(bookmark.readAll());
  // A bookmark of a folder that went away resolves to nothing.
  if (folder.isEmpty() || !QDir(folder).exists()) co_return std::nullopt;
  co_return folder;
}

QCoro::Task<std::optional<QString>> BookmarkMessagesFolderAccess::requestAccess() {
  ++_panelsShown;
  // A cancelled panel still counts as shown, and leaves the bookmark of an earlier grant
  // untouched.
  if (!_panelChoice) co_return std::nullopt;
  QSaveFile bookmark(_bookmarkFile);
  if (bookmark.open(QIODevice::WriteOnly)) {
    bookmark.write(_panelChoice->toUtf8());
    bookmark.commit();
  }
  co_return _panelChoice;
}

}  // namespace lumra::platform
