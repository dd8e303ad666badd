#include "testing/seeded_modules/seeded_modules.h"

#include <QDateTime>
#include <QFile>
#include <array>
#include <map>
#include <nlohmann/json.hpp>

#include "core/errors.h"
#include "testing/fake_chat_module/fake_chat_module.h"
#include "testing/seeded_modules/seeded_group_dialog_entity.h"

namespace lumra::testing {

namespace {

using core::MessengerId;

constexpr std::array kMessengers = {MessengerId::imessage, MessengerId::whatsapp,
                                    MessengerId::telegram};

MessengerId messengerOf(const std::string& stored) {
  if (stored == "TELEGRAM") return MessengerId::telegram;
  if (stored == "WHATSAPP") return MessengerId::whatsapp;
  if (stored == "IMESSAGE") return MessengerId::imessage;
  throw core::Error("Unknown messenger in the seed: " + stored);
}

std::vector<SeedScheduled> scheduledOf(const nlohmann::json& entry) {
  std::vector<SeedScheduled> scheduled;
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

// Three to six people of a group, the same for the same chat.
QStringList membersOf(const SeedDialog& chat) {
  static const QStringList kPeople = {"Olaf Nilsen", "Yuki Sato",   "Mia Torres", "Jonas Keller",
                                      "Priya Shah",  "Lena Vogel",  "Tom Reed",   "Sara Lind",
                                      "Nora Haddad", "Felix Berg"};
  const auto seed = static_cast<int>(qHash(chat.id) % 1000);
  QStringList members;
  for (int i = 0, count = 3 + seed % 4; i < count; ++i)
    members.push_back(kPeople[(seed + 3 * i) % kPeople.size()]);
  members.removeDuplicates();
  return members;
}

// The people of the module's chats, added to the directory and named in `repository`.
QCoro::Task<> seedPeople(FakeParticipantsRepository& repository,
                         features::ParticipantsRepository& people, FakeChatModule& module,
                         std::vector<SeedDialog> chats) {
  for (const auto& chat : chats) {
    const auto dialogId = module.id(chat.id).value();
    if (!chat.group) {
      const QStringList phones =
          chat.title.startsWith('+') ? QStringList{chat.title} : QStringList{};
      const auto person = co_await people.fetchParticipantByMessengerParticipant(
          module.id("person-" + chat.id), chat.title, phones);
      repository.personByPersonalDialog[dialogId] = person.id;
      continue;
    }
    auto& members = repository.participantIdsByDialog[dialogId];
    for (const auto& name : membersOf(chat)) {
      const auto person = co_await people.fetchParticipantByMessengerParticipant(
          module.id("person-" + name), name, {});
      members.push_back(person.id);
    }
  }
}

std::shared_ptr<core::UnifiedDialogEntity> groupDialog(FakeChatModule& module,
                                                       const SeedDialog& entry,
                                                       features::GroupsRepository& groups) {
  const auto dialogId = module.id(entry.id);
  return std::make_shared<SeededGroupDialogEntity>(
      core::DialogFields{
          .messengerId = entry.messenger,
          .id = dialogId,
          .dialogType = core::DialogType::group,
          .primaryInfo = std::make_shared<core::DefaultDialogPrimaryInfo>(entry.title, true),
      },
      module.notificationSettings()[dialogId], groups);
}

}  // namespace

std::vector<SeedDialog> loadSeed(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    throw core::Error("Cannot read the seed " + path.toStdString());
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

std::vector<SeedDialog> generatedSeed(int count) {
  static const std::array kNames = {"Anna Berg", "Olaf Nilsen", "Mia Torres", "Jonas Keller",
                                    "Priya Shah", "Lena Vogel", "Tom Reed",   "Sara Lind"};
  static const std::array kGroups = {"Design team", "Family", "Climbing club", "Release crew"};
  static const std::array kPreviews = {"See you tomorrow!", "Can you send the file?",
                                       "Photo", "Sounds good, thanks", "Running 5 min late"};
  std::vector<SeedDialog> seed;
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
  return QStringLiteral(LUMRA_SEED_DIR "/seed_dialogs.json");
}

std::vector<std::unique_ptr<core::ChatModulesAggregator::Module>> seededModules(
    const std::vector<SeedDialog>& seed, SeededModuleServices services) {
  const QDateTime now = QDateTime::currentDateTime();
  std::map<MessengerId, FakeChatModule*> byMessenger;
  std::vector<std::unique_ptr<core::ChatModulesAggregator::Module>> modules;
  for (const auto messenger : kMessengers) {
    auto module = services.makeModule ? services.makeModule(messenger)
                                      : std::make_unique<FakeChatModule>(messenger);
    // Telegram keeps its scheduled messages in Telegram.
    if (messenger != MessengerId::telegram) module->sharedSendLater = services.localSendLater;
    byMessenger[messenger] = module.get();
    modules.push_back(std::move(module));
  }
  for (const auto& entry : seed) {
    auto& module = *byMessenger.at(entry.messenger);
    auto dialog = entry.group ? groupDialog(module, entry, services.groups)
                              : module.makeDialog(entry.id, entry.title);
    dialog->setLastMessagePreview(std::make_shared<core::LastMessagePreview>(
        module.id("m" + entry.id), now.addSecs(-60LL * entry.minutesAgo), entry.preview));
    dialog->setUnreadCount(entry.unread);
    if (entry.muted) {
      module.notificationSettings().addById(
          dialog->id(), core::DialogNotificationSettings{.dialogId = dialog->id(), .muted = true});
    }
    for (const auto& scheduled : entry.scheduled) {
      module.sendLaterOnInit.push_back(core::SendLaterMessageEntity{
          .messageId = module.id("scheduled-" + QString::number(module.sendLaterOnInit.size())),
          .dialogId = dialog->id(),
          .messageText = scheduled.text,
          .sendDate = now.addSecs(60LL * scheduled.minutesFromNow),
          .status = scheduled.status,
          .type = scheduled.type,
      });
    }
    module.dialogsOnInit.push_back(std::move(dialog));
  }
  if (auto* people = services.people) {
    for (const auto messenger : kMessengers) {
      std::vector<SeedDialog> chats;
      std::copy_if(seed.begin(), seed.end(), std::back_inserter(chats),
                   [messenger](const SeedDialog& chat) { return chat.messenger == messenger; });
      auto& module = *byMessenger.at(messenger);
      module.participantsOnInit = [people, &module, chats](FakeParticipantsRepository& repository) {
        return seedPeople(repository, *people, module, chats);
      };
    }
  }
  return modules;
}

}  // namespace lumra::testing
