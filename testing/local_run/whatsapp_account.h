#pragma once

#include <QDateTime>
#include <nlohmann/json.hpp>
#include <vector>

#include "testing/seeded_modules/seeded_modules.h"

namespace lumra::testing {

// The account the fake WhatsApp page plays for the seed's WhatsApp chats (the page's
// `loadAccount` form): a person per personal chat and per named group member, all of them
// contacts; each chat's history ends in its preview (a preview naming a kind, "Video", is
// media of that kind), after a greeting, a reply to it, a photo with the user's reaction and as
// many incoming messages as leave its unread count the newest. The first
// chat holds `kLongChatMessages`, most made by the page only as they are paged in. Ages count
// from `now`.
inline constexpr std::size_t kLongChatMessages = 10'000;

nlohmann::json whatsappAccount(const std::vector<SeedDialog>& seed,
                               const QDateTime& now = QDateTime::currentDateTime());

}  // namespace lumra::testing
