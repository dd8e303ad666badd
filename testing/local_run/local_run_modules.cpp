#include "testing/local_run/local_run_modules.h"

#include "app/lumra_main.h"
#include "core/chat_module/imessage_setup.h"
#include "imessage/module/imessage_chat_module.h"
#include "testing/seeded_modules/seeded_chat_module.h"

namespace lumra::testing {

namespace {

// The seeded iMessage chats with the real module's first-run setup, so that the quick setup
// reaches the Messages folder through the plug-in as in the app.
class LocalRunIMessageModule final : public SeededChatModule, public core::IMessageSetup {
 public:
  LocalRunIMessageModule(const SeededModuleServices& services,
                         std::unique_ptr<core::IMessageSetup> setup)
      : SeededChatModule(core::MessengerId::imessage, services), _setup(std::move(setup)) {}

  QCoro::Task<bool> hasMessagesDbPathAccess() override {
    return _setup->hasMessagesDbPathAccess();
  }
  QCoro::Task<bool> requestMessagesDbPathAccess() override {
    return _setup->requestMessagesDbPathAccess();
  }
  QCoro::Task<bool> hasAccessibilityPermission() override {
    return _setup->hasAccessibilityPermission();
  }
  void markModuleAsReadyToInit() override { _setup->markModuleAsReadyToInit(); }

 private:
  std::unique_ptr<core::IMessageSetup> _setup;
};

}  // namespace

app::RootDependency::ModulesFactory localRunModules(std::vector<SeedDialog> seed) {
  return [seed = std::move(seed)](app::RootDependency& scope) {
    auto makeModule = [&scope](core::MessengerId messenger,
                               const SeededModuleServices& services)
        -> std::unique_ptr<SeededChatModule> {
      if (messenger == core::MessengerId::imessage)
        return std::make_unique<LocalRunIMessageModule>(services, app::imessageModule(scope));
      return std::make_unique<SeededChatModule>(messenger, services);
    };
    return seededModules(seed, {.groups = *scope.groupsRepository,
                                .localSendLater = scope.localSendLaterRepository.get(),
                                .people = scope.participantsRepository.get(),
                                .makeModule = makeModule,
                                .muteSettings = scope.notificationFilterRepository.get()});
  };
}

}  // namespace lumra::testing
