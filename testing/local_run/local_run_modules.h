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

// The local run's chat modules: fake ones over `seed`, using the signed-in scope's groups,
// local send-later store, people directory and mute settings as the real modules do; iMessage
// sets up the Messages folder through the plug-in on the scope's channels, as the app's own
// module does. With `telegram`, Telegram is the real module instead; with `whatsapp`, WhatsApp.
app::RootDependency::ModulesFactory localRunModules(
    std::vector<SeedDialog> seed, std::optional<LocalTelegram> telegram = std::nullopt,
    std::shared_ptr<LocalWhatsapp> whatsapp = nullptr);

}  // namespace lumra::testing
