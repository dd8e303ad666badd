#include "app/native_plugins.h"

#include "platform/messages_app/messages_folder.h"

namespace lumra::app {

NativePlugins::NativePlugins(core::ChannelMessenger& channels)
    : _platform{_messagesApp,  _messagesApp, _messagesApp, _processes,
                _userDefaults, _folderPanel, _bookmarks,   platform::messagesFolder()},
      _registry({channels, _platform}) {
  _registry.loadFolder(core::PluginRegistry::pluginFolder());
}

}  // namespace lumra::app
