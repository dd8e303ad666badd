#include "app/native_plugins.h"

#include <gtest/gtest.h>

#include "support/test_support.h"

namespace lumra::app {
namespace {

// The app loads the built plug-in at start and it serves "trivane" on the app's channels.
TEST(NativePluginsTest, TheAppServesTheMessagesPluginOnItsChannels) {
  lumra::testing::TempDir dir;
  qputenv("LUMRA_MESSAGES_FOLDER", dir.file("No Messages here").toUtf8());
  core::ChannelMessenger channels;
  NativePlugins plugins(channels);
  qunsetenv("LUMRA_MESSAGES_FOLDER");

  auto reply = std::make_shared<std::optional<core::MethodReply>>();
  channels.send("trivane", {"requestAccess", nullptr},
                core::MethodResult([reply](core::MethodReply r) { *reply = std::move(r); }));
  lumra::testing::waitUntil([&] { return reply->has_value(); });
  const auto* failure = std::get_if<core::MethodFailure>(&**reply);
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->code, "PATH_ERROR");
  EXPECT_EQ(failure->details, dir.file("No Messages here").toStdString());
}

}  // namespace
}  // namespace lumra::app
