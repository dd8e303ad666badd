#include "imessage/module/imessage_chat_module.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "imessage/platform_interfaces/method_channel_trivane.h"
#include "platform/messages_automation/recording_messages_automation.h"
#include "plugin/trivane_plugin.h"
#include "support/test_support.h"
#include "testing/fake_chat_module/fake_repositories.h"
#include "testing/simulated_messages/simulated_plugin_platform.h"

namespace lumra::imessage {
namespace {

using core::ChatModuleStatus;
using lumra::testing::await;
using lumra::testing::waitUntil;

// The module over the plug-in on the simulated platform: a folder panel that grants
// `panel.choice` (or is cancelled) and keeps the grant as a bookmark, and a recorded script
// runner.
class IMessageChatModuleTest : public ::testing::Test {
 protected:
  IMessageChatModuleTest() {
    core::PluginRegistrar registrar{messenger, sim.platform};
    plugin::TrivanePlugin::registerWith(registrar);
  }

  std::unique_ptr<IMessageChatModule> make(bool wait, std::optional<QString> panelChoice) {
    sim.panel.choice = std::move(panelChoice);
    auto runner = std::make_unique<platform::RecordingMessagesAutomation>();
    automation = runner.get();
    return std::make_unique<IMessageChatModule>(
        wait, std::make_unique<MethodChannelTrivane>(messenger), std::move(runner),
        localSendLater);
  }
  QString messages() const { return sim.messagesFolder; }
  std::size_t panelsShown() const { return sim.panel.shown.size(); }

  lumra::testing::TempDir dir;
  lumra::testing::SimulatedPluginPlatform sim{dir.path()};
  core::ChannelMessenger messenger;
  lumra::testing::FakeSendLaterRepository localSendLater;
  platform::RecordingMessagesAutomation* automation = nullptr;
};

TEST_F(IMessageChatModuleTest, AWaitingStartGoesOnOnlyOnceReleased) {
  auto module = make(true, messages());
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
  EXPECT_EQ(module->messagesFolder(), messages());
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
