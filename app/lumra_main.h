#pragma once

#include <functional>
#include <memory>

#include "app/host_channels.h"
#include "app/main_window.h"
#include "app/native_plugins.h"
#include "app/root_dependency.h"
#include "core/channel/channel_messenger.h"
#include "core/scope/base_platform.h"
#include "platform/process/termination_requests.h"
#include "telegram/engine/accounts/tdlib_parameters.h"
#include "telegram/module/tdlib_library_source.h"

namespace lumra::imessage {
class IMessageChatModule;
class TrivanePlatform;
}  // namespace lumra::imessage

namespace lumra::telegram {
class TgChatModule;
}  // namespace lumra::telegram

namespace lumra::app {

// The main window with the app's scopes inside it, as the program shows it: the host's
// channels with the native plug-ins on them (its restart starts `restart`), the window chrome,
// and the base scope on `platform`. SIGTERM, SIGHUP and SIGINT close the window as ⌘Q does.
class LumraWindow {
 public:
  using PlatformFactory = std::function<core::BasePlatform(core::ChannelMessenger&)>;

  explicit LumraWindow(
      RootDependency::ModulesFactory modules,
      std::unique_ptr<platform::WindowChrome> chrome = platform::WindowChrome::create(),
      PlatformFactory platform = core::BasePlatform::system,
      RestartCommand restart = RestartCommand::thisProgram());

  MainWindow& window() { return _window; }

 private:
  core::ChannelMessenger _channels;
  NativePlugins _plugins;
  std::unique_ptr<platform::WindowChrome> _chrome;
  MainWindow _window;
  platform::TerminationRequests _termination{[this] { _window.close(); }};
};

// The iMessage module of this build, its dialogs over the scope's stores: it reaches the Messages
// folder through `plugin` (by default the plug-in on the scope's channels) and, until the quick
// setup is done, waits for the folder before it starts.
std::unique_ptr<imessage::IMessageChatModule> imessageModule(
    RootDependency& scope, std::unique_ptr<imessage::TrivanePlatform> plugin = nullptr);

// The Telegram module of this build, its dialogs over the scope's stores, running the TDLib that
// `library` gives with the account `parameters` describe.
std::unique_ptr<telegram::TgChatModule> telegramModule(
    RootDependency& scope, const QString& supportFolder,
    std::unique_ptr<telegram::TdlibLibrarySource> library,
    telegram::TdlibParametersSource parameters);

// Runs the app in this process until it quits (its window closed, ⌘Q, a quit the system asks
// for, SIGTERM, SIGHUP, SIGINT), which waits for the modules to close; returns the exit code,
// 1 at once when another app runs on the support folder. `modules` builds the messenger
// modules of each signed-in scope.
int runLumra(int argc, char** argv, RootDependency::ModulesFactory modules);
// The same with the modules this build has.
int runLumra(int argc, char** argv);

}  // namespace lumra::app
