#pragma once

#include <QString>
#include <memory>
#include <vector>

#include "core/aggregator/chat_modules_aggregator.h"
#include "core/chat_model/enums.h"

namespace lumra::features {
class NotificationFilterRepository;
class ParticipantsRepository;
}  // namespace lumra::features

namespace lumra::testing {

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
};

// The seed file: a JSON list of chats ("messenger" as stored: "TELEGRAM", "WHATSAPP",
// "IMESSAGE"; "id", "title", "group", "preview", "minutesAgo", "unread", "muted"). Throws on a
// file it cannot read.
std::vector<SeedDialog> loadSeed(const QString& path);
// `count` chats spread over the three messengers, the same for the same count.
std::vector<SeedDialog> generatedSeed(int count);
// The seed file beside this library's sources.
QString defaultSeedPath();

// The app's stores the seeded modules use as real modules do; none for a screen shown alone.
struct SeededModuleServices {
  features::NotificationFilterRepository* muteSettings = nullptr;
  features::ParticipantsRepository* people = nullptr;
};

// One fake module per messenger in the aggregator's order (iMessage, WhatsApp, Telegram), each
// holding its chats of the seed from its first start; ages count from the call.
std::vector<std::unique_ptr<core::ChatModulesAggregator::Module>> seededModules(
    const std::vector<SeedDialog>& seed, const SeededModuleServices& services = {});

}  // namespace lumra::testing
