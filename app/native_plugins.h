#pragma once

#include <memory>

#include "core/channel/plugin_registry.h"
#include "platform/messages_app/absent_messages_app.h"
#include "platform/messages_folder/file_dialog_folder_panel.h"
#include "platform/messages_folder/path_bookmarks.h"
#include "platform/process/process_runner.h"
#include "platform/user_defaults/settings_user_defaults.h"

namespace lumra::app {

// The native plug-ins of this run, loaded from the plug-in folder and registered on the app's
// channels with the platform facilities of this machine. Lives as long as the channels are used.
class NativePlugins {
 public:
  explicit NativePlugins(core::ChannelMessenger& channels);

 private:
  platform::AbsentMessagesApp _messagesApp;
  std::unique_ptr<platform::ProcessRunner> _processes;
  platform::SettingsUserDefaults _userDefaults;
  platform::FileDialogFolderPanel _folderPanel;
  platform::PathBookmarks _bookmarks;
  platform::PluginPlatform _platform;
  core::PluginRegistry _registry;
};

}  // namespace lumra::app
