/*
 * Schedules messages through the local repository and checks the rows, the published lists and the
 * launch agent that starts the sender program. The database, the files and the processes are real;
 * only launchctl is replaced, by a shell script that logs its arguments. Adding a message first
 * installs the agent and then stores the row, so a failed agent step leaves nothing scheduled. The
 * sender's side is played through a second database connection, and the repository notices it
 * through the listener on the database files.
 */
#include <gtest/gtest.h>
#include <plist/plist.h>

#include <QDir>
#include <QFile>
#include <filesystem>

#include "core/clock.h"
#include "core/db/app_database.h"
#include "core/ids/temporary_object_id.h"
#include "core/ids/unified_object_id_mapper.h"
#include "core/utils/file_updates_listener.h"
#include "feature_fixture.h"
#include "features/send_later/launch_agent_utils.h"
#include "features/send_later/local_send_later_repository.h"
#include "platform/launch_agents/launchctl_launch_agents.h"
#include "platform/process/system_process_runner.h"
#include "testing/fake_chat_module/fake_chat_module.h"

namespace lumra::features {
namespace {

using core::CreateSendLaterMessageDto;
using core::MessengerId;
using core::SendLaterMessageEntity;
using core::SendLaterMessageStatus;
using core::SendLaterMessageType;
using testing::await;
using testing::waitUntil;
using namespace std::chrono_literals;

// Compared with the written file character for character, so whitespace and key order matter too;
// @HOME@ is replaced by the test's home folder first.
constexpr char kExpectedPlist[] =
    R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
  <key>Label</key>
  <string>com.velmonta.lumra</string>
  <key>ProgramArguments</key>
  <array>
    <string>/Applications/Lumra.app/Contents/Resources/quemlo</string>
  </array>
  <key>RunAtLoad</key>
  <true/>
  <key>KeepAlive</key>
  <false/>
  <key>StartInterval</key>
  <integer>10</integer>
  <key>StandardOutPath</key>
  <string>@HOME@/Library/Logs/Lumra/lumra.out</string>
  <key>StandardErrorPath</key>
  <string>@HOME@/Library/Logs/Lumra/lumra.err</string>
</dict>
</plist>
)";

// Records its arguments, one run per line; fails with the text of "fail" when that file exists.
constexpr char kFakeLaunchctl[] = R"sh(#!/bin/sh
dir="$(dirname "$0")"
echo "$*" >> "$dir/launchctl.log"
if [ "$1" = load ] && [ -f "$dir/fail" ]; then cat "$dir/fail" >&2; exit 5; fi
exit 0
)sh";

// libplist allocates the string and the caller has to free it, so it is copied first. A missing
// key leaves the pointer null and gives an empty string.
std::string plistString(plist_t dict, const char* key) {
  char* value = nullptr;
  plist_get_string_val(plist_dict_get_item(dict, key), &value);
  std::string text = value ? value : "";
  free(value);
  return text;
}

class SendLaterTest : public ::testing::Test {
 protected:
  // The order matters: id mappers and the executable script have to be in place and the file
  // listener running before the repository is created and initialised.
  SendLaterTest() {
    core::UnifiedObjectIdMapper::registerKind<core::TemporaryObjectId>();
    imessage.registerMappers();
    whatsapp.registerMappers();
    QFile script(tools.file("launchctl"));
    script.open(QIODevice::WriteOnly);
    script.write(kFakeLaunchctl);
    // Without the owner's execute right the script could not be started as a process.
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    script.close();
    files.start();
    repository = newRepository(home.path());
    await(repository->init());
  }
  // Stops the listener before the members it works with are destroyed.
  ~SendLaterTest() override { files.dispose(); }

  // A nullopt home stands for an unset HOME variable, and an empty launchctl selects the fake
  // script. The call replaces agents, which the previous repository was given by reference, so
  // that repository must not be used afterwards.
  std::unique_ptr<LocalSendLaterRepository> newRepository(std::optional<QString> homeFolder,
                                                          QString launchctl = {}) {
    agents = std::make_unique<platform::LaunchctlLaunchAgents>(
        processes, std::move(homeFolder),
        launchctl.isEmpty() ? tools.file("launchctl") : launchctl);
    return std::make_unique<LocalSendLaterRepository>(
        std::make_unique<LocalSendLaterSqliteDs>(database.db()), files.updates(), *agents);
  }

  QString launchctlLog() {
    QFile log(tools.file("launchctl.log"));
    // No log file means that the script has not run, which reads as an empty string.
    return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
  }
  QString agentFile() const { return LaunchAgentUtils::agentFile(home.path()); }

  CreateSendLaterMessageDto dto(const core::UnifiedObjectId& dialog, QString text, QTime at,
                                SendLaterMessageType type = SendLaterMessageType::regardless) {
    // The day is fixed and only the time varies, so the order in a list follows from the times.
    // Only an ifNoReply message gets a condition, the id "last".
    return {dialog, std::move(text), QDateTime(QDate(2026, 12, 24), at), type,
            type == SendLaterMessageType::ifNoReply ? std::optional(imessage.id("last"))
                                                    : std::nullopt};
  }
  // A dialog without scheduled messages has no list at all, rather than an empty one.
  const std::optional<std::vector<SendLaterMessageEntity>>& listed(
      const core::UnifiedObjectId& id) {
    return repository->sendLaterMessages().value(id);
  }
  QStringList texts(const core::UnifiedObjectId& id) {
    QStringList out;
    for (const auto& message : listed(id).value_or(std::vector<SendLaterMessageEntity>{}))
      out.append(message.messageText);
    return out;
  }
  // What the sender program does: its own connection to the file, writing the status. The
  // sender runs seconds after the app's own writes, and the poller ignores moves of 100 ms or
  // less, so its write gets a time a second later than the files had.
  void senderMarks(const QString& text, SendLaterMessageStatus status) {
    auto db = core::db::openAppConnection(database.path());
    db.execute("UPDATE send_later_messages SET status = ? WHERE message_text = ?",
               static_cast<int>(status), text);
    // Each file is moved on from its own last time, and one second is well above the 100 ms that
    // the poller ignores. Both files must exist, since this form of last_write_time throws
    // otherwise.
    for (const auto& file : {database.path(), database.path() + "-wal"})
      std::filesystem::last_write_time(file, std::filesystem::last_write_time(file) + 1s);
  }

  testing::AppDatabaseFixture database;
  testing::TempDir home;
  testing::TempDir tools;
  core::SystemClock clock;
  // In WAL mode a commit goes to the "-wal" file first, so watching the main file alone would miss
  // changes.
  core::FileUpdatesListener files{
      {QString::fromStdString(database.path()), QString::fromStdString(database.path()) + "-wal"},
      clock};
  platform::SystemProcessRunner processes;
  std::unique_ptr<platform::LaunchctlLaunchAgents> agents;
  testing::FakeChatModule imessage{MessengerId::imessage};
  testing::FakeChatModule whatsapp{MessengerId::whatsapp};
  // Declared after agents, files and the database, so it is destroyed before them.
  std::unique_ptr<LocalSendLaterRepository> repository;
  const core::UnifiedObjectId chat = imessage.id("chat");
};

TEST_F(SendLaterTest, TheFirstScheduleInstallsTheAgentAndListsThePendingRow) {
  // A premise of the test: the home folder is empty, so scheduling has to create the folders for
  // the agent and the logs.
  ASSERT_FALSE(QDir(home.file("Library")).exists());
  await(repository->addSendLaterMessage(dto(chat, "hello", QTime(10, 0))));

  QFile file(agentFile());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray text = file.readAll();
  EXPECT_EQ(text.toStdString(),
            QString(kExpectedPlist).replace("@HOME@", home.path()).toStdString());
  EXPECT_TRUE(QDir(LaunchAgentUtils::logsFolder(home.path())).exists());
  // The old agent is removed before the new one is loaded, even the first time, when there is none
  // to remove.
  EXPECT_EQ(launchctlLog(), "remove com.velmonta.lumra\nload " + agentFile() + "\n");

  // Parsed again with libplist, which checks that the text is valid and that values have the right
  // types, such as a real boolean and an integer.
  plist_t root = nullptr;
  plist_from_xml(text.constData(), static_cast<uint32_t>(text.size()), &root);
  // A failed parse leaves root null, and the reads below would have nothing to work on.
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(plistString(root, "Label"), "com.velmonta.lumra");
  EXPECT_EQ(plist_array_get_size(plist_dict_get_item(root, "ProgramArguments")), 1u);
  uint8_t runAtLoad = 0;
  plist_get_bool_val(plist_dict_get_item(root, "RunAtLoad"), &runAtLoad);
  EXPECT_TRUE(runAtLoad);
  uint64_t interval = 0;
  plist_get_uint_val(plist_dict_get_item(root, "StartInterval"), &interval);
  EXPECT_EQ(interval, 10u);
  EXPECT_EQ(plistString(root, "StandardErrorPath"),
            (home.path() + "/Library/Logs/Lumra/lumra.err").toStdString());
  plist_free(root);

  ASSERT_TRUE(listed(chat));
  ASSERT_EQ(listed(chat)->size(), 1u);
  const auto& message = listed(chat)->front();
  EXPECT_EQ(message.status, SendLaterMessageStatus::pending);
  // The message has not been sent, so it has no messenger id yet and carries a temporary one.
  EXPECT_TRUE(message.messageId.is<core::TemporaryObjectId>());
  EXPECT_EQ(message.sendDate, QDateTime(QDate(2026, 12, 24), QTime(10, 0)));

  await(repository->addSendLaterMessage(dto(chat, "again", QTime(9, 0))));
  // The agent is loaded again with each schedule, not just the first.
  EXPECT_EQ(launchctlLog().count("load " + agentFile()), 2);
  // "again" was added later but is due at 9:00, so it comes before "hello" at 10:00.
  EXPECT_EQ(texts(chat), (QStringList{"again", "hello"}));
}

TEST_F(SendLaterTest, WhatTheSenderWritesShowsAtTheNextChangeOfTheFiles) {
  const auto other = whatsapp.id("group");
  await(repository->addSendLaterMessage(dto(chat, "sent soon", QTime(10, 0))));
  await(repository->addSendLaterMessage(dto(other, "at 10:05", QTime(10, 5))));
  await(repository->addSendLaterMessage(dto(other, "at 10:00", QTime(10, 0))));
  await(repository->addSendLaterMessage(dto(other, "cancelled", QTime(9, 0))));
  // Ordered by send time: 9:00, 10:00, 10:05, while the calls came as 10:05, 10:00, 9:00.
  EXPECT_EQ(texts(other), (QStringList{"cancelled", "at 10:00", "at 10:05"}));

  senderMarks("sent soon", SendLaterMessageStatus::sent);
  senderMarks("at 10:05", SendLaterMessageStatus::failed);
  senderMarks("cancelled", SendLaterMessageStatus::cancelled);
  // The files are polled, so the change arrives with a delay. The first chat loses its only
  // message and has no list any more; the other goes from three messages to two, because a failed
  // one stays listed and a cancelled one does not.
  waitUntil([&] { return !listed(chat) && listed(other) && listed(other)->size() == 2; });
  EXPECT_EQ(texts(other), (QStringList{"at 10:00", "at 10:05"}));
  EXPECT_EQ(listed(other)->back().status, SendLaterMessageStatus::failed);
}

// The time editor's change carries a type: the same type keeps the stored condition (a text
// edit passes the message's own), another one takes the dto's. The status is the sender's.
TEST_F(SendLaterTest, AChangeTakesTextTimeAndTypeAndNeverWritesTheStatus) {
  await(repository->addSendLaterMessage(
      dto(chat, "if quiet", QTime(10, 0), SendLaterMessageType::ifNoReply)));
  // A copy, as the list is replaced by the changes below while the id is still needed.
  const auto stored = listed(chat)->front();
  // The trigger fires as soon as an UPDATE names the status column, even with an unchanged value.
  // The app must leave the column out entirely, or it could overwrite what the sender has just
  // written.
  database.exec(
      "CREATE TRIGGER keep_status BEFORE UPDATE OF status ON send_later_messages "
      "BEGIN SELECT RAISE(ABORT, 'status written'); END");

  auto sameType = dto(chat, "still quiet?", QTime(11, 0), SendLaterMessageType::ifNoReply);
  // Differs from the stored "last" on purpose: the type stays the same, so this id has to be
  // ignored.
  sameType.sendIfNewerThanMessageId = imessage.id("newer");
  await(repository->changeSendLaterMessage(sameType, stored.messageId));
  auto changed = listed(chat)->front();
  EXPECT_EQ(changed.messageText, "still quiet?");
  EXPECT_EQ(changed.sendDate, QDateTime(QDate(2026, 12, 24), QTime(11, 0)));
  EXPECT_EQ(changed.type, SendLaterMessageType::ifNoReply);
  EXPECT_EQ(changed.sendIfNewerThanMessageId, imessage.id("last"));
  EXPECT_EQ(changed.messageId, stored.messageId);

  auto regardless = dto(chat, "anyway", QTime(12, 0));
  // This type has no condition, so the id is dropped and the stored one is cleared.
  regardless.sendIfNewerThanMessageId = imessage.id("ignored");
  await(repository->changeSendLaterMessage(regardless, stored.messageId));
  changed = listed(chat)->front();
  EXPECT_EQ(changed.type, SendLaterMessageType::regardless);
  EXPECT_EQ(changed.sendIfNewerThanMessageId, std::nullopt);

  auto ifNoReply = dto(chat, "anyway", QTime(12, 0), SendLaterMessageType::ifNoReply);
  // Here the type does change, from regardless to ifNoReply, so the id from the dto is taken.
  ifNoReply.sendIfNewerThanMessageId = imessage.id("now-last");
  await(repository->changeSendLaterMessage(ifNoReply, stored.messageId));
  changed = listed(chat)->front();
  EXPECT_EQ(changed.type, SendLaterMessageType::ifNoReply);
  EXPECT_EQ(changed.sendIfNewerThanMessageId, imessage.id("now-last"));
  EXPECT_EQ(changed.status, SendLaterMessageStatus::pending);

  await(repository->deleteSendLaterMessage(chat, stored.messageId));
  EXPECT_FALSE(listed(chat));
  // Deleting a message that is already gone is no error, whereas changing it, below, is.
  await(repository->deleteSendLaterMessage(chat, stored.messageId));
  try {
    await(repository->changeSendLaterMessage(dto(chat, "gone", QTime(12, 0)), stored.messageId));
    FAIL() << "no failure";
  } catch (const core::NotFoundError& error) {
    EXPECT_STREQ(error.what(), "Message not found");
  }
}

TEST_F(SendLaterTest, AFailedLaunchAgentStepSchedulesNothing) {
  // While this file exists, the script fails on "load" and still accepts "remove".
  QFile fail(tools.file("fail"));
  fail.open(QIODevice::WriteOnly);
  fail.write("Load failed: 5: Input/output error");
  fail.close();
  try {
    await(repository->addSendLaterMessage(dto(chat, "hello", QTime(10, 0))));
    FAIL() << "no failure";
  } catch (const platform::LaunchAgentError& error) {
    // What launchctl prints to its error output becomes the end of the message.
    EXPECT_STREQ(error.what(), "Failed to load launch agent: Load failed: 5: Input/output error");
  }
  // The agent file is written before the load and stays in place when the load fails.
  EXPECT_TRUE(QFile::exists(agentFile()));

  repository = newRepository(std::nullopt);
  try {
    await(repository->addSendLaterMessage(dto(chat, "no home", QTime(10, 0))));
    FAIL() << "no failure";
  } catch (const HomeNotSetError& error) {
    EXPECT_STREQ(error.what(), "HOME environment variable not set");
  }

  const testing::TempDir otherHome;
  // The program cannot be started at all, so "remove" fails as well; the error names the load,
  // which means a failed removal does not stop the schedule.
  repository = newRepository(otherHome.path(), tools.file("missing-launchctl"));
  try {
    await(repository->addSendLaterMessage(dto(chat, "no launchctl", QTime(10, 0))));
    FAIL() << "no failure";
  } catch (const platform::LaunchAgentError& error) {
    EXPECT_TRUE(QString(error.what()).startsWith("Failed to load launch agent: Could not start"))
        << error.what();
  }
  // Covers all three failed attempts: none of them left a row behind.
  EXPECT_EQ(database.column("SELECT count(*) FROM send_later_messages"),
            std::vector<std::string>{"0"});
}

TEST_F(SendLaterTest, ALogOutEmptiesOnlyTheCallingMessengersDialogs) {
  const auto other = whatsapp.id("group");
  await(repository->addSendLaterMessage(dto(chat, "imessage", QTime(10, 0))));
  await(repository->addSendLaterMessage(dto(other, "whatsapp", QTime(10, 0))));
  // Not awaited: the lists of that messenger are gone as soon as the call returns.
  repository->clearData(MessengerId::whatsapp);
  EXPECT_FALSE(listed(other));
  EXPECT_EQ(texts(chat), QStringList{"imessage"});
}

}  // namespace
}  // namespace lumra::features
