#pragma once

#include "core/channel/method_call.h"
#include "platform/plugin_platform.h"

namespace lumra::plugin {

// Read access to the Messages folder: granted through the folder panel, kept as a bookmark in
// the user defaults and restored in later runs. Answers the granted folder's path.
class MessagesAccess {
 public:
  static constexpr char kBookmarkKey[] = "MessagesFolderBookmark";

  MessagesAccess() = delete;

  // Shows the panel and answers when it closes; "PATH_ERROR" at once without a Messages folder.
  static void handleRequestAccess(const platform::PluginPlatform& platform,
                                  core::MethodResult result);
  // Answers before it returns: the stored grant's folder, or null without one.
  static void handleRestoreAccess(const platform::PluginPlatform& platform,
                                  const core::MethodResult& result);
};

}  // namespace lumra::plugin
