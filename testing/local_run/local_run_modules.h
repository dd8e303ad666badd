#pragma once

#include <QString>
#include <optional>
#include <vector>

#include "app/root_dependency.h"
#include "testing/local_run/local_whatsapp.h"
#include "testing/seeded_modules/seeded_modules.h"

namespace lumra::testing {

// The real Telegram module over the scripted TDLib at `library`, playing an account of the
// seed's Telegram chats; signed out first when `signIn`.
struct LocalTelegram {
  QString library;
  bool signIn = false;
};

// The local run's chat modules: the real iMessage module over the Messages folder of the run,
// its plug-in driving the simulated Messages app; fake ones over `seed` for the others, using
// the signed-in scope's groups, local send-later store, people directory and mute settings as
// the real modules do. With `telegram`, Telegram is the real module instead; with `whatsapp`,
// WhatsApp.
app::RootDependency::ModulesFactory localRunModules(
    std::vector<SeedDialog> seed, std::optional<LocalTelegram> telegram = std::nullopt,
    std::shared_ptr<LocalWhatsapp> whatsapp = nullptr);

}  // namespace lumra::testing
