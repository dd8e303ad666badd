/*
 * Starts the app and assembles what it runs on. runLumra makes the application object, takes hold
 * of the support folder, builds LumraWindow and enters the event loop. LumraWindow nests the base
 * scope, the global scope and App inside the main window and passes the modules factory inwards.
 * RootDependency::init later calls that factory with itself, and the module builders wire each
 * messenger to the scope's stores. The dialogs and participants factories keep a reference to that
 * scope, so it must outlive the modules.
 */
#include "app/lumra_main.h"

#include <QDir>
#include <QStandardPaths>

#include "app/app.h"
#include "app/host_channels.h"
#include "app/lumra_application.h"
#include "app/main_window.h"
#include "app/single_instance.h"
#include "app/unavailable_chat_module.h"
#include "app/whatsapp_module.h"
#include "core/scope/base_dependency.h"
#include "core/scope/dependency_widget.h"
#include "core/scope/global_dependency.h"
#include "core/utils/allocator_arenas.h"
#include "imessage/module/imessage_chat_module.h"
#include "imessage/platform_interfaces/method_channel_trivane.h"
#include "platform/connectivity/sysfs_connectivity.h"
#include "platform/device/linux_device_information.h"
#include "platform/video_thumbnails/multimedia_video_thumbnails.h"
#include "telegram/engine/accounts/tdlib_providers_combine.h"
#include "telegram/module/dialogs/tg_dialogs_repository.h"
#include "telegram/module/participants/tg_participants_repository.h"
#include "telegram/module/send_later/tg_send_later_repository.h"
#include "telegram/module/tg_chat_module.h"

namespace lumra::app {

namespace {

RootDependency::Modules appModules(RootDependency& scope) {
  // The slots are overwritten by position: iMessage first, WhatsApp at index 1, Telegram last. The
  // list must hold at least three entries; with two, index 1 and back() would be the same slot and
  // Telegram would replace WhatsApp.
  auto modules = unavailableModules();
  const auto supportFolder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  modules.front() = imessageModule(scope);
  const auto cacheFolder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
  modules[1] = whatsappModule(scope, supportFolder, cacheFolder,
                              whatsapp::ChromiumDownloadSettings::fromBuild(
                                  cacheFolder + QStringLiteral("/chromium-volume")));
  modules.back() =
      telegramModule(scope, supportFolder,
                     telegram::TdlibLibrarySource::fromBuild(supportFolder, scope.processes()),
                     telegram::TdlibParametersSource::fromBuild(
                         supportFolder, platform::LinuxDeviceInformation().read()));
  return modules;
}

}  // namespace

std::unique_ptr<telegram::TgChatModule> telegramModule(
    RootDependency& scope, const QString& supportFolder,
    std::unique_ptr<telegram::TdlibLibrarySource> library,
    telegram::TdlibParametersSource parameters) {
  // The factories hold `scope` by reference and dereference its stores only when they run. The
  // participants factory copies `supportFolder` instead, because the caller's string may be gone
  // by then.
  telegram::TgRepositoryFactories factories{
      .dialogs =
          [&scope](telegram::ProvidersOf providers) {
            return std::make_unique<telegram::TgDialogsRepository>(
                scope.base().appEvents(), *scope.chatSuggestionsRepository,
                telegram::AccountSources::of(std::move(providers)),
                *scope.notificationFilterRepository, *scope.participantsRepository,
                *scope.groupsRepository);
          },
      .participants =
          [&scope, supportFolder](core::DialogsRepository<core::UnifiedDialogEntity>& made,
                                  telegram::ProvidersOf providers) {
            // Made by the factory above.
            auto& dialogs = static_cast<telegram::TgDialogsRepository&>(made);
            // The lookup refers to the dialogs repository itself, so that one must stay alive for
            // as long as chats may be looked up here.
            return std::make_unique<telegram::TgParticipantsRepository>(
                [&dialogs](std::int64_t chatId) { return dialogs.getChat(chatId); },
                telegram::AccountSources::of(std::move(providers)), *scope.participantsRepository,
                QDir(supportFolder).filePath(QStringLiteral("tg-files")));
          },
      .sendLater =
          [](telegram::ProvidersOf providers) {
            // Both getters keep their own copy of `providers` and call it at each use, so nothing
            // is looked up while the repository is being made.
            return std::make_unique<telegram::TgSendLaterRepository>(
                [providers]() -> telegram::MessagesProvider& { return providers().messages; },
                [providers]() -> telegram::ScheduledMessagesProvider& {
                  return providers().scheduledMessages;
                });
          }};
  return std::make_unique<telegram::TgChatModule>(
      *scope.base().logger, telegram::MessageTypeUtils(supportFolder + QStringLiteral("/tg_temp")),
      std::move(factories),
      telegram::TgEngineServices{
          .library = std::move(library),
          .connectivity = std::make_unique<platform::SysfsConnectivity>(),
          .videoThumbnails = std::make_unique<platform::MultimediaVideoThumbnails>(),
          .parameters = std::move(parameters)});
}

std::unique_ptr<imessage::IMessageChatModule> imessageModule(
    RootDependency& scope, std::unique_ptr<imessage::TrivanePlatform> plugin) {
  if (!plugin) plugin = std::make_unique<imessage::MethodChannelTrivane>(scope.base().channels());
  imessage::IMessageRepositoryFactories factories{
      .dialogs =
          [&scope](imessage::Trivane& client, core::MessengerParticipantsRepository& participants) {
            return std::make_unique<imessage::IMessageDialogsRepository>(
                client, &participants,
                imessage::IMessageDialogsServices{
                    .logger = *scope.base().logger,
                    .people = *scope.participantsRepository,
                    .groups = *scope.groupsRepository,
                    .notificationFilter = *scope.notificationFilterRepository,
                    .chatSuggestions = *scope.chatSuggestionsRepository,
                    .drafts = *scope.draftsRepository,
                    .events = scope.base().appEvents(),
                    .analytics = *scope.base().analytics,
                    .windowFocus = scope.windowFocus(),
                    .clock = scope.clock()});
          },
      .participants =
          [&scope](imessage::Trivane& client) {
            return std::make_unique<imessage::IMessageParticipantsRepository>(
                client, *scope.participantsRepository);
          }};
  // The flag is true while quick setup is unfinished and is read once, as the module is built.
  // onboardingRepository and localSendLaterRepository are dereferenced right here, so init must
  // make them before it calls the modules factory.
  return std::make_unique<imessage::IMessageChatModule>(
      std::move(factories),
      !scope.onboardingRepository->isCompleted(core::OnboardingStep::quickSetup),
      imessage::TrivaneServices{
          .localDbPath =
              scope.base().applicationSupportDirectory + QStringLiteral("/imessage_local.db"),
          .plugin = std::move(plugin),
          .processes = scope.processes(),
          .windowFocus = scope.windowFocus(),
          .clock = scope.clock()},
      *scope.localSendLaterRepository);
}

int runLumra(int argc, char** argv) {
  return runLumra(argc, argv, appModules);
}

// Members are built in declaration order: the channels before the plug-ins registered on them, the
// chrome before the window that refers to it. Destruction runs the other way, so the window and
// the scopes inside it go while channels, plug-ins and chrome still exist.
LumraWindow::LumraWindow(RootDependency::ModulesFactory modules,
                         std::unique_ptr<platform::WindowChrome> chrome, PlatformFactory platform,
                         RestartCommand restart)
    : _plugins(_channels), _chrome(std::move(chrome)), _window(*_chrome) {
  registerHostChannels(_channels, std::move(restart));
  // The outer widget makes the base scope and the inner one the global scope, so App sits below
  // both and can find them through its parents. The lambdas copy `platform` and `modules` because
  // those parameters end with this constructor.
  _window.setContent(new core::AsyncDependencyWidget<core::BaseDependency>(
      [this, platform] { return std::make_unique<core::BaseDependency>(platform(_channels)); },
      [this, modules](QWidget* parent) {
        return new core::AsyncDependencyWidget<core::GlobalDependency>(
            [] { return std::make_unique<core::GlobalDependency>(); },
            [this, modules](QWidget* parent) {
              return new App(modules, *_chrome, _window, parent);
            },
            parent);
      }));
}

int runLumra(int argc, char** argv, RootDependency::ModulesFactory modules) {
  core::limitAllocatorArenas();
  core::fixAllocatorMapThreshold();
  // Qt keeps referring to argc and argv, which live here until this function returns.
  LumraApplication application(argc, argv);
  // Kept in a local declared before the window, so the folder stays held until the window has been
  // destroyed. An empty result ends the run before any window is made.
  const auto supportFolder = holdSupportFolder();
  if (!supportFolder) return 1;
  LumraWindow lumra(std::move(modules));
  // This only queues the showing; the window appears once exec runs the event loop.
  lumra.window().showWhenReady();
  return application.exec();
}

}  // namespace lumra::app
