#include "app/lumra_main.h"

#include "app/app.h"
#include "app/host_channels.h"
#include "app/lumra_application.h"
#include "app/main_window.h"
#include "app/unavailable_chat_module.h"
#include "core/scope/base_dependency.h"
#include "core/scope/dependency_widget.h"
#include "core/scope/global_dependency.h"

namespace lumra::app {

int runLumra(int argc, char** argv) {
  return runLumra(argc, argv, [](RootDependency&) { return unavailableModules(); });
}

int runLumra(int argc, char** argv, RootDependency::ModulesFactory modules) {
  LumraApplication application(argc, argv);
  core::ChannelMessenger channels;
  registerHostChannels(channels);
  auto chrome = platform::WindowChrome::create();

  MainWindow window(*chrome);
  window.setContent(new core::AsyncDependencyWidget<core::BaseDependency>(
      [&channels] {
        return std::make_unique<core::BaseDependency>(core::BasePlatform::system(channels));
      },
      [modules, &chrome](QWidget* parent) {
        return new core::AsyncDependencyWidget<core::GlobalDependency>(
            [] { return std::make_unique<core::GlobalDependency>(); },
            [modules, &chrome](QWidget* parent) { return new App(modules, *chrome, parent); },
            parent);
      }));
  window.showWhenReady();
  return application.exec();
}

}  // namespace lumra::app
