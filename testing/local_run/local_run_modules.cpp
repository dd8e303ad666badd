/*
 * Builds the chat modules of a local run from one list of seed dialogs. The returned factory runs
 * once the app has its scope: it makes seeded modules for the dialogs that no fuller module will
 * play, then swaps the others into their places in the list. Telegram's module runs over a
 * scripted library, whose script must be loaded before the module is made.
 */
#include "testing/local_run/local_run_modules.h"

#include <QDir>
#include <QStandardPaths>
#include <stdexcept>

#include "app/lumra_main.h"
#include "imessage/module/imessage_chat_module.h"
#include "platform/messages_app/messages_folder.h"
#include "telegram/module/tg_chat_module.h"
#include "testing/fake_tdjson/placeholder_parameters.h"
#include "testing/fake_tdjson/scripted_account.h"
#include "testing/local_run/run_state.h"
#include "testing/local_run/simulated_messages_trivane.h"
#include "testing/seeded_modules/seeded_chat_module.h"

namespace lumra::testing {

namespace {

// The real Telegram module over the scripted library, which plays the seed's Telegram chats.
std::unique_ptr<telegram::TgChatModule> localTelegramModule(app::RootDependency& scope,
                                                            const std::vector<SeedDialog>& seed,
                                                            const LocalTelegram& telegram) {
  const QString runFolder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  const QString supportFolder = runFolder + QStringLiteral("/local_telegram");
  QDir().mkpath(supportFolder);
  // Where TDLib would keep the account's downloaded photos.
  const QString photos = supportFolder + QStringLiteral("/tg-files/scripted/profile_photos");
  // Kept beside WhatsApp's, so that a restart replays what the user did.
  const ScriptedAccountState state{
      .started = firstStart(runFolder + QStringLiteral("/telegram_started")),
      .changesFile = runFolder + QStringLiteral("/telegram_changes")};
  // The script must be in the library before the module below opens it; a refusal stops the run
  // here instead of leaving an app without its account.
  if (!playScript(telegram.library, scriptedAccount(seed, telegram.signIn, photos, state)))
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
  // Holds its own copies because the app calls it after `localRunModules` has returned.
  return [seed = std::move(seed), telegram, whatsapp](app::RootDependency& scope) {
    std::vector<SeedDialog> seeded;
    for (const auto& dialog : seed) {
      // iMessage dialogs are left out in any case, the other two when their option is given. With
      // `telegram` set and `whatsapp` null, the WhatsApp dialogs stay seeded while the Telegram
      // ones go to the scripted account.
      const bool real = dialog.messenger == core::MessengerId::imessage ||
                        (telegram && dialog.messenger == core::MessengerId::telegram) ||
                        (whatsapp && dialog.messenger == core::MessengerId::whatsapp);
      if (!real) seeded.push_back(dialog);
    }
    auto modules = seededModules(seeded, {.groups = *scope.groupsRepository,
                                          .localSendLater = scope.localSendLaterRepository.get(),
                                          .people = scope.participantsRepository.get(),
                                          .muteSettings = scope.notificationFilterRepository.get()});
    // The Messages folder lies in "Library/Messages" of the simulated app's root.
    QDir root(platform::messagesFolder());
    // Two levels up, so "/run/Library/Messages" gives "/run". QDir::cd stays where it is when the
    // target does not exist, so the folder has to be there by now.
    root.cd(QStringLiteral("../.."));
    // Modules are replaced by position: iMessage first, WhatsApp second, Telegram last. A change
    // to the order in which `seededModules` returns them has to be followed here, or the wrong
    // messenger is replaced.
    modules.front() = app::imessageModule(
        scope, std::make_unique<SimulatedMessagesTrivane>(root.absolutePath()));
    if (whatsapp) modules[1] = whatsapp->module(scope);
    // Gets the whole `seed`, not `seeded`, from which the Telegram dialogs have just been left
    // out.
    if (telegram) modules.back() = localTelegramModule(scope, seed, *telegram);
    return modules;
  };
}

}  // namespace lumra::testing
