#include "imessage/module/imessage_chat_module.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "platform/messages_automation/recording_messages_automation.h"
#include "platform/messages_folder/bookmark_messages_folder_access.h"
#include "support/test_support.h"
#include "testing/fake_chat_module/fake_repositories.h"

namespace lumra::imessage {
namespace {

using core::ChatModuleStatus;
using lumra::testing::await;
using lumra::testing::waitUntil;

// The module over the Linux stand-ins: a folder panel that grants `messages` (or is
// cancelled) and keeps a bookmark, and a recorded script runner.
class IMessageChatModuleTest : public ::testing::Test {
 protected:
  IMessageChatModuleTest() { QDir().mkpath(messages()); }

  std::unique_ptr<IMessageChatModule> make(bool wait, std::optional<QString> panelChoice) {
    auto access = std::make_unique<platform::BookmarkMessagesFolderAccess>(bookmark(), panelChoice);
    auto runner = std::make_unique<platform::RecordingMessagesAutomation>();
    folderAccess = access.get();
    automation = runner.get();
    return std::make_unique<IMessageChatModule>(wait, std::move(access), std::move(runner),
                                                localSendLater);
  }
  QString messages() const { return dir.file("Messages"); }
  QString bookmark() const { return dir.file("bookmark"); }
  void writeDatabase() {
    QFile db(messages() + "/chat.db");
    ASSERT_TRUE(db.open(QIODevice::WriteOnly));
  }

  lumra::testing::TempDir dir;
  lumra::testing::FakeSendLaterRepository localSendLater;
  platform::BookmarkMessagesFolderAccess* folderAccess = nullptr;
  platform::RecordingMessagesAutomation* automation = nullptr;
};

TEST_F(IMessageChatModuleTest, AWaitingStartGoesOnOnlyOnceReleased) {
  writeDatabase();
  auto module = make(true, messages());
  auto started = std::make_shared<bool>(false);
  lumra::testing::await(module->requestMessagesDbPathAccess());

  auto run = [](IMessageChatModule& m, std::shared_ptr<bool> done) -> QCoro::Task<> {
    co_await m.init();
    *done = true;
  };
  auto task = run(*module, started);
  lumra::testing::pumpEvents(std::chrono::milliseconds(50));
  EXPECT_EQ(module->status().value(), ChatModuleStatus::initing);
  EXPECT_FALSE(*started);

  module->markModuleAsReadyToInit();
  module->markModuleAsReadyToInit();
  waitUntil([&] { return *started; });
  EXPECT_EQ(module->status().value(), ChatModuleStatus::ready);
  EXPECT_EQ(module->messagesFolder(), messages());
}

TEST_F(IMessageChatModuleTest, AStartThatNeedNotWaitEndsUnauthorizedWithoutTheFolder) {
  auto module = make(false, std::nullopt);
  await(module->init());
  EXPECT_EQ(module->status().value(), ChatModuleStatus::unauthorized);
  EXPECT_EQ(folderAccess->panelsShown(), 0);
  EXPECT_EQ(module->sendLaterRepository(), &localSendLater) << "the app's shared store";
}

TEST_F(IMessageChatModuleTest, FolderAccessIsRestoredBeforeAnyPanelAndNeedsChatDb) {
  auto module = make(false, messages());
  EXPECT_FALSE(await(module->hasMessagesDbPathAccess()));
  // Granted, but the folder holds no database.
  EXPECT_FALSE(await(module->requestMessagesDbPathAccess()));
  EXPECT_EQ(folderAccess->panelsShown(), 1);

  writeDatabase();
  EXPECT_TRUE(await(module->hasMessagesDbPathAccess()));
  EXPECT_TRUE(await(module->requestMessagesDbPathAccess()));
  EXPECT_EQ(folderAccess->panelsShown(), 1);

  // A later run restores the bookmark without asking.
  auto later = make(false, std::nullopt);
  EXPECT_TRUE(await(later->requestMessagesDbPathAccess()));
  EXPECT_EQ(folderAccess->panelsShown(), 0);
}

TEST_F(IMessageChatModuleTest, ACancelledPanelIsFalse) {
  auto module = make(false, std::nullopt);
  EXPECT_FALSE(await(module->requestMessagesDbPathAccess()));
  EXPECT_EQ(folderAccess->panelsShown(), 1);
}

TEST_F(IMessageChatModuleTest, TheAutomationTestRunsTheScriptAndFailsOnlyWithoutARunner) {
  auto module = make(false, std::nullopt);
  EXPECT_TRUE(await(module->hasAccessibilityPermission()));
  EXPECT_EQ(automation->scripts(), QStringList{IMessageChatModule::kAccessibilityScript});
  automation->exitCode = 1;
  EXPECT_FALSE(await(module->hasAccessibilityPermission()));
  automation->unavailable = true;
  EXPECT_THROW(await(module->hasAccessibilityPermission()), std::runtime_error);
}

}  // namespace
}  // namespace lumra::imessage
