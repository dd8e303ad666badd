#pragma once

#include <QDir>

#include "platform/messages_folder/path_bookmarks.h"
#include "platform/plugin_platform.h"
#include "platform/user_defaults/settings_user_defaults.h"
#include "testing/simulated_messages/scripted_folder_panel.h"
#include "testing/simulated_messages/simulated_messages_app.h"

namespace lumra::testing {

// The plug-in's platform over a simulated Messages app whose chat.db lies in
// `root`/Library/Messages, with a scripted folder panel, path bookmarks and user defaults in an
// ini file under `root`.
class SimulatedPluginPlatform {
 public:
  explicit SimulatedPluginPlatform(const QString& root)
      : messagesFolder((QDir().mkpath(root + "/Library/Messages"), root + "/Library/Messages")),
        app(messagesFolder + "/chat.db"),
        userDefaults(root + "/defaults.ini"),
        platform{app, app, app, app, userDefaults, panel, bookmarks, messagesFolder} {}

  QString messagesFolder;
  SimulatedMessagesApp app;
  ScriptedFolderPanel panel;
  platform::SettingsUserDefaults userDefaults;
  platform::PathBookmarks bookmarks;
  platform::PluginPlatform platform;
};

}  // namespace lumra::testing
