/*
 * Loads the built plug-in from its file through the registry, instead of registering it directly,
 * and checks one call from end to end: a tapback asked for over the channel must turn up as a row
 * in the simulated app's database.
 */
#include <gtest/gtest.h>

#include "core/channel/plugin_registry.h"
#include "plugin_test_support.h"
#include "testing/messages_fixture/messages_scenarios.h"
#include "testing/simulated_messages/simulated_plugin_platform.h"

namespace lumra::plugin {
namespace {

TEST(TrivanePluginLoadTest, TheBuiltPluginServesTheChannelOnTheSimulatedApp) {
  lumra::testing::TempDir dir;
  testing::SimulatedPluginPlatform sim(dir.path());
  const auto twins = testing::addTwinChats(sim.app.fixture(), "+15551239999",
                                           QDateTime::currentDateTimeUtc().addSecs(-60));
  core::ChannelMessenger messenger;
  core::PluginRegistry registry({messenger, sim.platform});
  ASSERT_TRUE(registry.load(TRIVANE_PLUGIN_FILE));

  const auto& guid = twins.messageGuids.back();
  EXPECT_TRUE(isNull(callTrivane(messenger, "performEmoji", {{"to", guid}, {"with", "Thumbs up"}})));
  // A tapback row names its message by guid with "p:0/" in front, and "Thumbs up" is expected as
  // type 2001.
  auto row = sim.app.fixture().writer().query(
      "SELECT associated_message_type FROM message WHERE associated_message_guid = ?",
      "p:0/" + guid);
  ASSERT_TRUE(row.step());
  EXPECT_EQ(row.get<std::int64_t>(0), 2001);
}

}  // namespace
}  // namespace lumra::plugin
