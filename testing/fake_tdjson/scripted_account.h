#pragma once

#include <QDateTime>
#include <QString>
#include <vector>

#include "testing/seeded_modules/seeded_modules.h"

namespace lumra::testing {

// The account's chat of `kScriptedLongChatMessages` messages is its fourth; most of them are made
// only as a page holds them.
inline constexpr int kScriptedLongChatIndex = 3;
inline constexpr int kScriptedLongChatMessages = 10'000;

// What earlier runs left of the account.
struct ScriptedAccountState {
  // The account's messages age from here.
  QDateTime started = QDateTime::currentDateTime();
  // The file the script appends the user's changes to (sends with copies of their files,
  // scheduled-message changes, reads and mutes), a JSON line each, and which the account replays
  // when generated; none kept when empty.
  QString changesFile;
};

// A script for fake_tdjson that plays one Telegram account holding the seed's Telegram chats:
// the user, the chats in the main list with their last messages once chats are loaded, each
// chat, user, group's members and history on request, and sends that go from pending to sent.
// Signed in from the start unless `signIn`; a log-out (or `signIn`) goes through the QR code
// and the password "hunter2". With `photosFolder`, every
// other person and group gets a photo drawn there; groups have members, and the seed's
// scheduled messages still due wait in Telegram's schedule.
QString scriptedAccount(const std::vector<SeedDialog>& seed, bool signIn,
                        const QString& photosFolder = {}, const ScriptedAccountState& state = {});

// Loads `script` into the fake library at `libraryPath`, before the module opens it; false
// when the library or its control function is missing or refuses the script.
bool playScript(const QString& libraryPath, const QString& script);

}  // namespace lumra::testing
