#pragma once

#include <functional>
#include <memory>

#include "app/main_window.h"
#include "app/root_dependency.h"
#include "core/channel/channel_messenger.h"
#include "core/scope/base_platform.h"

namespace lumra::app {

// The main window with the app's scopes inside it, as the program shows it: the host's
// channels, the window chrome, and the base scope on `platform`.
class LumraWindow {
 public:
  using PlatformFactory = std::function<core::BasePlatform(core::ChannelMessenger&)>;

  explicit LumraWindow(RootDependency::ModulesFactory modules,
                       std::unique_ptr<platform::WindowChrome> chrome = platform::WindowChrome::create(),
                       PlatformFactory platform = core::BasePlatform::system);

  MainWindow& window() { return _window; }

 private:
  core::ChannelMessenger _channels;
  std::unique_ptr<platform::WindowChrome> _chrome;
  MainWindow _window;
};

// Runs the app in this process until its window closes; returns the exit code. `modules` builds
// the messenger modules of each signed-in scope.
int runLumra(int argc, char** argv, RootDependency::ModulesFactory modules);
// The same with the modules this build has.
int runLumra(int argc, char** argv);

}  // namespace lumra::app
