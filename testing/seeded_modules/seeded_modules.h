#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "core/aggregator/chat_modules_aggregator.h"
#include "core/chat_model/enums.h"
#include "features/groups/groups_repository.h"
#include "features/participants/participants_repository.h"
#include "testing/fake_chat_module/fake_chat_module.h"

namespace lumra::features {
class NotificationFilterRepository;
}  // namespace lumra::features

namespace lumra::testing {

class SeededChatModule;

// A message scheduled in a chat of the seed, due in `minutesFromNow`.
struct SeedScheduled {
  QString text;
  int minutesFromNow = 60;
  core::SendLaterMessageStatus status = core::SendLaterMessageStatus::pending;
  core::SendLaterMessageType type = core::SendLaterMessageType::regardless;
};

// One chat of the seed: who, what was said last and how long ago, and its state.
struct SeedDialog {
  core::MessengerId messenger = core::MessengerId::unknown;
  QString id;
  QString title;
  bool group = false;
  QString preview;
  int minutesAgo = 0;
  int unread = 0;
  bool muted = false;
  std::vector<SeedScheduled> scheduled{};
};

// The seed file: a JSON list of chats ("messenger" as stored: "TELEGRAM", "WHATSAPP",
// "IMESSAGE"; "id", "title", "group", "preview", "minutesAgo", "unread", "muted", and
// "scheduled": a list of {"text", "minutesFromNow", "status", "type"} with the stored forms of
// the enumerations). Throws on a file it cannot read.
std::vector<SeedDialog> loadSeed(const QString& path);
// `count` chats spread over the three messengers, the same for the same count.
std::vector<SeedDialog> generatedSeed(int count);
// The seed file beside this library's sources.
QString defaultSeedPath();

// What the seeded modules use of the signed-in scope, as the real modules do.
struct SeededModuleServices {
  // Group chats take their names from their records here.
  features::GroupsRepository& groups;
  // The scope's local send-later store, shared by the iMessage and WhatsApp modules; without
  // one each module keeps its scheduled messages in memory.
  core::SendLaterRepository* localSendLater = nullptr;
  // With a directory, every start puts a person per personal chat and a few members per group
  // into it, which the module then names as theirs.
  features::ParticipantsRepository* people = nullptr;
  // With the app's mute settings, each chat's mute of the seed is reported there as the
  // messenger's own and the chat follows them back; without, each module keeps its own.
  features::NotificationFilterRepository* muteSettings = nullptr;
};

// One fake module per messenger in the aggregator's order (iMessage, WhatsApp, Telegram), each
// holding its chats of the seed and their scheduled messages from its first start; ages count
// from the call.
std::vector<std::unique_ptr<core::ChatModulesAggregator::Module>> seededModules(
    const std::vector<SeedDialog>& seed, const SeededModuleServices& services);

}  // namespace lumra::testing
