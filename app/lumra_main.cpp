#include "app/lumra_main.h"

#include <QDir>
#include <QStandardPaths>

#include "app/app.h"
#include "app/host_channels.h"
#include "app/lumra_application.h"
#include "app/main_window.h"
#include "app/unavailable_chat_module.h"
#include "core/scope/base_dependency.h"
#include "core/scope/dependency_widget.h"
#include "core/scope/global_dependency.h"
#include "imessage/module/imessage_chat_module.h"
#include "platform/messages_automation/recording_messages_automation.h"
#include "platform/messages_folder/bookmark_messages_folder_access.h"

namespace lumra::app {

namespace {

// The stand-ins play the folder panel with the Messages folder of this machine
// (LUMRA_MESSAGES_FOLDER, else ~/Library/Messages) and an automation the user allowed.
RootDependency::Modules appModules(RootDependency& scope) {
  auto modules = unavailableModules();
  const auto supportFolder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  const auto messagesFolder = qEnvironmentVariable(
      "LUMRA_MESSAGES_FOLDER", QDir::homePath() + QStringLiteral("/Library/Messages"));
  modules.front() = std::make_unique<imessage::IMessageChatModule>(
      !scope.onboardingRepository->isCompleted(core::OnboardingStep::quickSetup),
      std::make_unique<platform::BookmarkMessagesFolderAccess>(
          supportFolder + QStringLiteral("/messages_folder_bookmark"), messagesFolder),
      std::make_unique<platform::RecordingMessagesAutomation>(), *scope.localSendLaterRepository);
  return modules;
}

}  // namespace

int runLumra(int argc, char** argv) {
  return runLumra(argc, argv, appModules);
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
