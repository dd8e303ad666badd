#include "app/lumra_main.h"

#include "app/app.h"
#include "app/host_channels.h"
#include "app/lumra_application.h"
#include "app/main_window.h"
#include "app/native_plugins.h"
#include "app/unavailable_chat_module.h"
#include "core/scope/base_dependency.h"
#include "core/scope/dependency_widget.h"
#include "core/scope/global_dependency.h"
#include "imessage/module/imessage_chat_module.h"
#include "imessage/platform_interfaces/method_channel_trivane.h"
#include "platform/messages_automation/recording_messages_automation.h"

namespace lumra::app {

namespace {

// The iMessage module reaches the Messages folder through the plug-in on `channels`; the
// automation is the recording stand-in, as a user who allowed it.
RootDependency::Modules appModules(RootDependency& scope, core::ChannelMessenger& channels) {
  auto modules = unavailableModules();
  modules.front() = std::make_unique<imessage::IMessageChatModule>(
      !scope.onboardingRepository->isCompleted(core::OnboardingStep::quickSetup),
      std::make_unique<imessage::MethodChannelTrivane>(channels),
      std::make_unique<platform::RecordingMessagesAutomation>());
  return modules;
}

// Builds the modules factory once the app's channels exist.
using ModulesOnChannels = std::function<RootDependency::ModulesFactory(core::ChannelMessenger&)>;

int run(int argc, char** argv, const ModulesOnChannels& modulesOn) {
  LumraApplication application(argc, argv);
  core::ChannelMessenger channels;
  registerHostChannels(channels);
  NativePlugins plugins(channels);
  auto modules = modulesOn(channels);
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

}  // namespace

int runLumra(int argc, char** argv) {
  return run(argc, argv, [](core::ChannelMessenger& channels) -> RootDependency::ModulesFactory {
    return [&channels](RootDependency& scope) { return appModules(scope, channels); };
  });
}

int runLumra(int argc, char** argv, RootDependency::ModulesFactory modules) {
  return run(argc, argv, [&modules](core::ChannelMessenger&) { return modules; });
}

}  // namespace lumra::app
