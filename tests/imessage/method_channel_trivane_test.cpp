/*
 * Runs the channel client against the real plug-in code on a simulated platform, so that a call
 * passes through the messenger to the plug-in and its result or error comes back the same way.
 * What the plug-in finds is set through the stored grant, the folder chosen in the panel and the
 * folders on disk; the tests then look at the answer, the panels shown and the calls recorded.
 */
#include "imessage/platform_interfaces/method_channel_trivane.h"

#include <gtest/gtest.h>

#include <QDir>

#include "plugin/messages_access.h"
#include "plugin/trivane_plugin.h"
#include "support/test_support.h"
#include "testing/messages_fixture/messages_scenarios.h"
#include "testing/simulated_messages/simulated_plugin_platform.h"

namespace lumra::imessage {
namespace {

using lumra::testing::await;

// The channel client against the plug-in on the simulated platform.
class MethodChannelTrivaneTest : public ::testing::Test {
 protected:
  // Registers the plug-in before any test body makes a call. The registrar lasts only for this
  // constructor, while the messenger and platform it refers to are members.
  MethodChannelTrivaneTest() {
    core::PluginRegistrar registrar{messenger, sim.platform};
    plugin::TrivanePlugin::registerWith(registrar);
  }
  // Stores the folder's path under the key of the plug-in's bookmark, as if access had been
  // granted earlier.
  void grant(const QString& folder) {
    sim.userDefaults.setData(plugin::MessagesAccess::kBookmarkKey, folder.toUtf8());
  }
  // Turns the error of a call into its text. A call that succeeds gives "no failure", which
  // matches none of the expected messages.
  std::string failureOf(QCoro::Task<QString> task) {
    try {
      await(std::move(task));
    } catch (const std::exception& error) {
      return error.what();
    }
    return "no failure";
  }

  lumra::testing::TempDir dir;
  lumra::testing::SimulatedPluginPlatform sim{dir.path()};
  core::ChannelMessenger messenger;
  MethodChannelTrivane trivane{messenger};
};

TEST_F(MethodChannelTrivaneTest, AStoredGrantNeverShowsThePanel) {
  grant(sim.messagesFolder);
  EXPECT_TRUE(await(trivane.hasMessagesDbPathAccess()));
  EXPECT_EQ(await(trivane.getMessagesDbPath()), sim.messagesFolder + "/chat.db");
  EXPECT_TRUE(sim.panel.shown.empty());
}

TEST_F(MethodChannelTrivaneTest, AStaleGrantShowsThePanelAndTheChoiceReplacesIt) {
  // The folder is created, granted and then removed, so the stored grant names a place that no
  // longer exists.
  QDir().mkpath(dir.file("Moved"));
  grant(dir.file("Moved"));
  QDir(dir.file("Moved")).removeRecursively();
  // Asking about access only reports; the panel waits until the path itself is wanted.
  EXPECT_FALSE(await(trivane.hasMessagesDbPathAccess()));
  EXPECT_TRUE(sim.panel.shown.empty());

  sim.panel.choice = sim.messagesFolder;
  EXPECT_EQ(await(trivane.getMessagesDbPath()), sim.messagesFolder + "/chat.db");
  EXPECT_EQ(sim.panel.shown.size(), 1u);
  // True without a second panel: the choice has taken the place of the stale grant.
  EXPECT_TRUE(await(trivane.hasMessagesDbPathAccess()));
}

TEST_F(MethodChannelTrivaneTest, NoUsableFolderFailsWithItsReason) {
  // Neither a grant nor a choice has been set, which counts as a refusal.
  EXPECT_EQ(failureOf(trivane.getMessagesDbPath()),
            "Failed to get Messages database path - access denied");
  QDir().mkpath(dir.file("Empty"));
  sim.panel.choice = dir.file("Empty");
  EXPECT_EQ(failureOf(trivane.getMessagesDbPath()),
            "DB_NOT_FOUND: chat.db not found in selected directory");
  // The panel's choice is still the folder without chat.db, yet the error is another: the missing
  // Messages folder is reported ahead of it.
  QDir(sim.messagesFolder).removeRecursively();
  EXPECT_EQ(failureOf(trivane.getMessagesDbPath()), "PATH_ERROR: Messages folder not found");
}

TEST_F(MethodChannelTrivaneTest, ActionsReachThePluginAndItsErrorsComeBackUnchanged) {
  const auto twins = lumra::testing::addTwinChats(sim.app.fixture(), "+15551230000",
                                                  QDateTime::currentDateTimeUtc().addSecs(-60));
  // An error would be thrown out of await and fail the test, so returning is the check here.
  await(trivane.performEmoji(QString::fromStdString(twins.messageGuids.front()), "Heart"));
  try {
    await(trivane.performEmoji(QString::fromStdString(twins.messageGuids.front()), "Sparkles"));
    FAIL() << "an unknown tapback fails";
  } catch (const core::MethodChannelError& error) {
    EXPECT_EQ(error.code(), "PERFORM_EMOJI_ERROR");
  }
  await(trivane.composeChat({"+15551230001", "+15551230002"}, "Hello both"));
  EXPECT_EQ(sim.app.state().calls.front().call, "openUrl");

  // With the handler gone nobody answers on the channel, and the client must report that as its
  // own kind of error.
  messenger.setHandler("trivane", nullptr);
  EXPECT_THROW(await(trivane.addReply("guid", "Hi")), core::MethodNotImplementedError);
}

}  // namespace
}  // namespace lumra::imessage
