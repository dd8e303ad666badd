/*
 * Reads or generates a list of chats and builds the fake messengers that hold them. Both sources
 * yield the same plain entries, so seededModules() does not care where a seed came from. It
 * creates every module first, then sizes them and hands each entry to the module of its messenger,
 * keeping the seed's order within each.
 */
#include "testing/seeded_modules/seeded_modules.h"

#include <QDateTime>
#include <QFile>
#include <array>
#include <map>
#include <nlohmann/json.hpp>

#include "core/errors.h"
#include "testing/seeded_modules/seeded_chat_module.h"

namespace lumra::testing {

namespace {

using core::MessengerId;

// This order is both the order of the returned modules and the rotation generatedSeed() uses.
constexpr std::array kMessengers = {MessengerId::imessage, MessengerId::whatsapp,
                                    MessengerId::telegram};

// The match is exact and case-sensitive; an unknown name throws, so loadSeed() returns no partial
// list.
MessengerId messengerOf(const std::string& stored) {
  if (stored == "TELEGRAM") return MessengerId::telegram;
  if (stored == "WHATSAPP") return MessengerId::whatsapp;
  if (stored == "IMESSAGE") return MessengerId::imessage;
  throw core::Error("Unknown messenger in the seed: " + stored);
}

std::vector<SeedScheduled> scheduledOf(const nlohmann::json& entry) {
  std::vector<SeedScheduled> scheduled;
  // A chat without the key yields an empty list. Each message must have a text, as at() throws
  // without one, while the other fields fall back to defaults.
  for (const auto& message : entry.value("scheduled", nlohmann::json::array())) {
    scheduled.push_back(SeedScheduled{
        .text = QString::fromStdString(message.at("text").get<std::string>()),
        .minutesFromNow = message.value("minutesFromNow", 60),
        .status = message.value("status", core::SendLaterMessageStatus::pending),
        .type = message.value("type", core::SendLaterMessageType::regardless),
    });
  }
  return scheduled;
}

}  // namespace

std::vector<SeedDialog> loadSeed(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    throw core::Error("Cannot read the seed " + path.toStdString());
  // Malformed JSON throws here, and a missing messenger, id or title throws in the loop.
  const auto json = nlohmann::json::parse(file.readAll().toStdString());
  std::vector<SeedDialog> seed;
  for (const auto& entry : json) {
    seed.push_back(SeedDialog{
        .messenger = messengerOf(entry.at("messenger").get<std::string>()),
        .id = QString::fromStdString(entry.at("id").get<std::string>()),
        .title = QString::fromStdString(entry.at("title").get<std::string>()),
        .group = entry.value("group", false),
        .preview = QString::fromStdString(entry.value("preview", std::string())),
        .minutesAgo = entry.value("minutesAgo", 0),
        .unread = entry.value("unread", 0),
        .muted = entry.value("muted", false),
        .scheduled = scheduledOf(entry),
    });
  }
  return seed;
}

// Everything derives from the index. Chat 12 is an iMessage chat titled "Priya Shah 12", 84
// minutes old with 12 % 11 = 1 unread. Chat 10 is a multiple of 5, so it is a group, "Climbing
// club 10", on WhatsApp.
std::vector<SeedDialog> generatedSeed(int count) {
  static const std::array kNames = {"Anna Berg", "Olaf Nilsen", "Mia Torres", "Jonas Keller",
                                    "Priya Shah", "Lena Vogel", "Tom Reed",   "Sara Lind"};
  static const std::array kGroups = {"Design team", "Family", "Climbing club", "Release crew"};
  static const std::array kPreviews = {"See you tomorrow!", "Can you send the file?",
                                       "Photo", "Sounds good, thanks", "Running 5 min late"};
  std::vector<SeedDialog> seed;
  // The count must not be negative, since the cast would turn it into an enormous size.
  seed.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    const bool group = i % 5 == 0;
    const auto base = QString::fromUtf8(group ? kGroups[static_cast<std::size_t>(i / 5) % kGroups.size()]
                                              : kNames[static_cast<std::size_t>(i) % kNames.size()]);
    seed.push_back(SeedDialog{
        .messenger = kMessengers[static_cast<std::size_t>(i) % kMessengers.size()],
        .id = QString::number(i),
        .title = QStringLiteral("%1 %2").arg(base).arg(i),
        .group = group,
        .preview = QString::fromUtf8(kPreviews[static_cast<std::size_t>(i) % kPreviews.size()]),
        .minutesAgo = i * 7,
        .unread = i % 3 == 0 ? i % 11 : 0,
        .muted = i % 13 == 0,
    });
  }
  return seed;
}

QString defaultSeedPath() {
  // The directory is a string literal defined by the build and joined to the file name at compile
  // time.
  return QStringLiteral(LUMRA_SEED_DIR "/seed_dialogs.json");
}

std::vector<std::unique_ptr<core::ChatModulesAggregator::Module>> seededModules(
    const std::vector<SeedDialog>& seed, const SeededModuleServices& services) {
  // Taken once, so the ages and due times of all chats count from the same moment.
  const QDateTime now = QDateTime::currentDateTime();
  std::map<MessengerId, SeededChatModule*> byMessenger;
  std::vector<std::unique_ptr<core::ChatModulesAggregator::Module>> modules;
  for (const auto messenger : kMessengers) {
    auto module = std::make_unique<SeededChatModule>(messenger, services);
    // The plain pointer stays valid after the move, because only ownership passes to the list and
    // the module itself stays in place.
    byMessenger[messenger] = module.get();
    modules.push_back(std::move(module));
  }
  std::map<MessengerId, std::size_t> counts;
  for (const auto& entry : seed) ++counts[entry.messenger];
  // Only messengers with chats are counted, yet the others are still returned, empty. An entry
  // whose messenger has no module makes at() throw.
  for (const auto& [messenger, count] : counts) byMessenger.at(messenger)->reserveSeed(count);
  for (const auto& entry : seed) byMessenger.at(entry.messenger)->addSeedDialog(entry, now);
  return modules;
}

}  // namespace lumra::testing
