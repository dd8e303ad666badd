#include "imessage/module/imessage_chat_module.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "testing/fake_chat_module/fake_repositories.h"
#include "trivane_fixture.h"

namespace lumra::imessage {
namespace {

using core::ChatModuleStatus;
using lumra::testing::await;
using lumra::testing::waitUntil;

// The module over the plug-in on the simulated platform, whose folder panel grants
// `panel.choice` (or is cancelled) and keeps the grant as a bookmark, and the fake `osascript`.
class IMessageChatModuleTest : public TrivaneFixture {
 protected:
  std::unique_ptr<IMessageChatModule> make(bool wait, std::optional<QString> panelChoice) {
    sim.panel.choice = std::move(panelChoice);
    return std::make_unique<IMessageChatModule>(
        wait,
        TrivaneServices{.localDbPath = localDb(),
                        .plugin = std::make_unique<MethodChannelTrivane>(messenger),
                        .processes = processes,
                        .windowFocus = focus,
                        .clock = clock},
        localSendLater);
  }
  QString messagesFolder() const { return sim.messagesFolder; }
  std::size_t panelsShown() const { return sim.panel.shown.size(); }

  lumra::testing::FakeSendLaterRepository localSendLater;
};

TEST_F(IMessageChatModuleTest, AWaitingStartGoesOnOnlyOnceReleased) {
  auto module = make(true, messagesFolder());
  auto started = std::make_shared<bool>(false);
  EXPECT_TRUE(await(module->requestMessagesDbPathAccess()));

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
  EXPECT_EQ(await(module->client().getChats({})).count, 0) << "the databases are open";
  EXPECT_EQ(focus.count(), 1);
  EXPECT_EQ(panelsShown(), 1u);
}

TEST_F(IMessageChatModuleTest, AStartWithoutAGrantAsksOnceAndEndsUnauthorizedWhenCancelled) {
  auto module = make(false, std::nullopt);
  await(module->init());
  EXPECT_EQ(module->status().value(), ChatModuleStatus::unauthorized);
  EXPECT_EQ(panelsShown(), 1u);
  EXPECT_EQ(module->sendLaterRepository(), &localSendLater) << "the app's shared store";
}

TEST_F(IMessageChatModuleTest, FolderAccessIsRestoredBeforeAnyPanelAndNeedsChatDb) {
  QDir().mkpath(dir.file("Empty"));
  auto module = make(false, dir.file("Empty"));
  EXPECT_FALSE(await(module->hasMessagesDbPathAccess()));
  // Granted, but the folder holds no database.
  EXPECT_FALSE(await(module->requestMessagesDbPathAccess()));
  EXPECT_EQ(panelsShown(), 1u);

  QFile(dir.file("Empty/chat.db")).open(QIODevice::WriteOnly);
  EXPECT_TRUE(await(module->hasMessagesDbPathAccess()));
  EXPECT_TRUE(await(module->requestMessagesDbPathAccess()));
  EXPECT_EQ(panelsShown(), 1u);
}

TEST_F(IMessageChatModuleTest, TheAutomationTestRunsTheStartScriptAndNeverFails) {
  auto module = make(false, std::nullopt);
  sim.app.setRunning(false);
  EXPECT_TRUE(await(module->hasAccessibilityPermission()));
  EXPECT_EQ(runs(), QStringList{kStartRun});
  EXPECT_TRUE(sim.app.state().running) << "the script started Messages";

  injectFailure(1, "execution error: Not authorized to send Apple events to Messages. (-1743)");
  EXPECT_FALSE(await(module->hasAccessibilityPermission()));
  qputenv(IMessageUtils::kOsascriptVariable, dir.file("none").toUtf8());
  EXPECT_FALSE(await(module->hasAccessibilityPermission()));
}

}  // namespace
}  // namespace lumra::imessage
