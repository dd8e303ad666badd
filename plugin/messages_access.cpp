/*
 * Obtains access to the Messages folder and brings it back in later runs. A request shows the
 * folder panel, whose completion turns the chosen folder into a bookmark and stores it. A restore
 * resolves the stored bookmark and starts access. Both end in the same check for chat.db.
 */
#include "plugin/messages_access.h"

#include <QFileInfo>

namespace lumra::plugin {

namespace {

QString databaseIn(const QString& folder) { return folder + QStringLiteral("/chat.db"); }

// The database file is checked, but the folder is answered: for "/a/Messages" the check is on
// "/a/Messages/chat.db", which is also the error's detail.
void answerGrantedFolder(const QString& folder, const char* missingMessage,
                         const core::MethodResult& result) {
  const auto database = databaseIn(folder);
  if (!QFileInfo::exists(database))
    return result.error("DB_NOT_FOUND", missingMessage, database.toStdString());
  result.success(folder.toStdString());
}

void grantChosenFolder(const platform::PluginPlatform& platform, const QString& folder,
                       const core::MethodResult& result) {
  const auto bookmark = platform.bookmarks.create(folder);
  // Nothing is stored on failure, so an earlier bookmark stays in place.
  if (bookmark.error) {
    return result.error("BOOKMARK_ERROR", "Failed to create security bookmark",
                        bookmark.error->toStdString());
  }
  // Stored before chat.db is looked for, so a later restore of a folder without it answers
  // "DB_NOT_FOUND" as well.
  platform.userDefaults.setData(QLatin1String(MessagesAccess::kBookmarkKey), bookmark.data);
  platform.userDefaults.synchronize();
  answerGrantedFolder(folder, "chat.db not found in selected directory", result);
}

}  // namespace

void MessagesAccess::handleRequestAccess(const platform::PluginPlatform& platform,
                                         core::MethodResult result) {
  const auto& messages = platform.messagesFolder;
  if (!QFileInfo::exists(messages))
    return result.error("PATH_ERROR", "Messages folder not found", messages.toStdString());
  const platform::FolderPanelOptions options{
      .title = QStringLiteral("Grant Access to Messages"),
      .message = QStringLiteral("Select your Messages folder to grant access"),
      .prompt = QStringLiteral("Grant Access"),
      .startFolder = messages};
  // The platform layer outlives every panel, so the completion may hold on to it.
  platform.folderPanel.show(
      options, [&platform, result = std::move(result)](std::optional<QString> folder) {
        // A panel closed without a choice is answered with null, not with an error.
        if (!folder || folder->isEmpty()) return result.success(nullptr);
        grantChosenFolder(platform, *folder, result);
      });
}

void MessagesAccess::handleRestoreAccess(const platform::PluginPlatform& platform,
                                         const core::MethodResult& result) {
  const auto data = platform.userDefaults.data(QLatin1String(kBookmarkKey));
  if (!data) return result.success(nullptr);
  const auto resolved = platform.bookmarks.resolve(*data);
  if (resolved.error) {
    return result.error("RESTORE_ERROR", "Failed to restore saved access",
                        resolved.error->toStdString());
  }
  if (resolved.stale) return result.error("STALE_BOOKMARK", "Saved access is no longer valid");
  // Access has to start before the check for chat.db, since a security-scoped folder cannot be
  // read until then.
  if (!platform.bookmarks.startAccessing(resolved.path))
    return result.error("ACCESS_DENIED", "Cannot access saved location");
  answerGrantedFolder(resolved.path, "chat.db not found in saved location", result);
}

}  // namespace lumra::plugin
