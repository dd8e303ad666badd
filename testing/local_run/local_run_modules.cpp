#include "testing/local_run/local_run_modules.h"

#include <QDir>
#include <QStandardPaths>
#include <stdexcept>

#include "app/lumra_main.h"
#include "core/chat_module/imessage_setup.h"
#include "imessage/module/imessage_chat_module.h"
#include "telegram/module/tg_chat_module.h"
#include "testing/fake_tdjson/placeholder_parameters.h"
#include "testing/fake_tdjson/scripted_account.h"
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

// The real Telegram module over the scripted library, which plays the seed's Telegram chats.
std::unique_ptr<telegram::TgChatModule> localTelegramModule(app::RootDependency& scope,
                                                            const std::vector<SeedDialog>& seed,
                                                            const LocalTelegram& telegram) {
  const QString supportFolder =
      QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/local_telegram");
  QDir().mkpath(supportFolder);
  // Where TDLib would keep the account's downloaded photos.
  const QString photos = supportFolder + QStringLiteral("/tg-files/scripted/profile_photos");
  if (!playScript(telegram.library, scriptedAccount(seed, telegram.signIn, photos)))
    throw std::runtime_error("The scripted TDLib at " + telegram.library.toStdString() +
                             " did not take its account");
  return app::telegramModule(scope, supportFolder,
                             std::make_unique<telegram::PresentTdlib>(telegram.library),
                             placeholderParameters(supportFolder));
}

}  // namespace

app::RootDependency::ModulesFactory localRunModules(std::vector<SeedDialog> seed,
                                                    std::optional<LocalTelegram> telegram,
                                                    std::shared_ptr<LocalWhatsapp> whatsapp) {
  return [seed = std::move(seed), telegram, whatsapp](app::RootDependency& scope) {
    auto makeModule = [&scope](core::MessengerId messenger,
                               const SeededModuleServices& services)
        -> std::unique_ptr<SeededChatModule> {
      if (messenger == core::MessengerId::imessage)
        return std::make_unique<LocalRunIMessageModule>(services, app::imessageModule(scope));
      return std::make_unique<SeededChatModule>(messenger, services);
    };
    std::vector<SeedDialog> seeded;
    for (const auto& dialog : seed) {
      const bool real = (telegram && dialog.messenger == core::MessengerId::telegram) ||
                        (whatsapp && dialog.messenger == core::MessengerId::whatsapp);
      if (!real) seeded.push_back(dialog);
    }
    auto modules = seededModules(seeded, {.groups = *scope.groupsRepository,
                                          .localSendLater = scope.localSendLaterRepository.get(),
                                          .people = scope.participantsRepository.get(),
                                          .makeModule = makeModule,
                                          .muteSettings = scope.notificationFilterRepository.get()});
    if (whatsapp) modules[1] = whatsapp->module(scope);
    if (telegram) modules.back() = localTelegramModule(scope, seed, *telegram);
    return modules;
  };
}

}  // namespace lumra::testing
