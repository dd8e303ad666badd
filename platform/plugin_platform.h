#pragma once

#include <QString>

#include "platform/messages_app/accessibility.h"
#include "platform/messages_app/key_events.h"
#include "platform/messages_app/workspace.h"
#include "platform/messages_folder/bookmarks.h"
#include "platform/messages_folder/folder_panel.h"
#include "platform/process/process_runner.h"
#include "platform/user_defaults/user_defaults.h"

namespace lumra::platform {

// The platform facilities a native plug-in drives, as the host hands them over at registration.
// The host owns them and keeps them for the life of the process.
struct PluginPlatform {
  Workspace& workspace;
  Accessibility& accessibility;
  KeyEvents& keyEvents;
  ProcessRunner& processes;
  UserDefaults& userDefaults;
  FolderPanel& folderPanel;
  Bookmarks& bookmarks;
  // The folder that holds the Messages database.
  QString messagesFolder;
};

}  // namespace lumra::platform
