#pragma once

#include <QString>
#include <vector>

#include "testing/seeded_modules/seeded_modules.h"

namespace lumra::testing {

// A script for fake_tdjson that plays one Telegram account holding the seed's Telegram chats:
// the user, the chats in the main list with their last messages once chats are loaded, each
// chat, user, group's members and history on request, and sends that go from pending to sent.
// Signed in from the start unless `signIn`; a log-out (or `signIn`) goes through the QR code
// and the password "hunter2". Message ages count from the call. With `photosFolder`, every
// other person and group gets a photo drawn there; groups have members, and the seed's
// scheduled messages still due wait in Telegram's schedule.
QString scriptedAccount(const std::vector<SeedDialog>& seed, bool signIn,
                        const QString& photosFolder = {});

// Loads `script` into the fake library at `libraryPath`, before the module opens it; false
// when the library or its control function is missing or refuses the script.
bool playScript(const QString& libraryPath, const QString& script);

}  // namespace lumra::testing
