#include "app/native_plugins.h"

#include "platform/messages_app/messages_folder.h"
#include "platform/process/refusing_process_runner.h"
#include "platform/process/system_process_runner.h"

namespace lumra::app {

namespace {

// The plug-in's links fall back to "/usr/bin/open", which on Linux would hand them, recipients
// and message text included, to the desktop's URL handler: there it starts nothing.
std::unique_ptr<platform::ProcessRunner> pluginProcesses() {
#ifdef Q_OS_MACOS
  return std::make_unique<platform::SystemProcessRunner>();
#else
  return std::make_unique<platform::RefusingProcessRunner>();
#endif
}

}  // namespace

NativePlugins::NativePlugins(core::ChannelMessenger& channels)
    : _processes(pluginProcesses()),
      _platform{_messagesApp,  _messagesApp, _messagesApp, *_processes,
                _userDefaults, _folderPanel, _bookmarks,   platform::messagesFolder()},
      _registry({channels, _platform}) {
  _registry.loadFolder(core::PluginRegistry::pluginFolder());
}

}  // namespace lumra::app
