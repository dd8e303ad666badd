/*
 * Follows the update banner from the availability flag to the call that reaches the host. Setting
 * the flag shows the widget, and a click on its button ends at the handler on the restart channel,
 * which records the method name.
 */
#include <gtest/gtest.h>

#include "core/ui/button.h"
#include "idle_update_framework.h"
#include "inbox/update/update_app_widget.h"
#include "support/test_support.h"
#include "testing/silent_logger/silent_logger.h"

namespace lumra::inbox::test {
namespace {

using lumra::testing::waitUntil;

TEST(UpdateBannerTest, AppearsOnceAnUpdateWaitsAndRestartsTheAppWhenPressed) {
  lumra::testing::SilentLogger logger;
  IdleUpdateFramework framework;
  core::ChannelMessenger host;
  std::vector<std::string> restarts;
  host.setHandler(core::UpdateRepository::kRestartChannel,
                  [&](const core::MethodCall& call, core::MethodResult result) {
                    restarts.push_back(call.method);
                    result.success();
                  });
  core::UpdateRepository update(logger, framework, host, QUrl("http://127.0.0.1/"));
  UpdateAppWm wm(update);
  QWidget page;
  auto* banner = new UpdateAppWidget(wm, &page);
  // A child widget is not visible while its parent is hidden, so without this the banner could not
  // appear and the check before the update would prove nothing.
  page.show();
  EXPECT_FALSE(banner->isVisible());

  update.updateAvailable().set(true);
  EXPECT_TRUE(banner->isVisible());
  EXPECT_EQ(banner->button()->text(), "Update Lumra");
  banner->button()->click();
  waitUntil([&] { return !restarts.empty(); });
  EXPECT_EQ(restarts, std::vector<std::string>{"restart"});
}

}  // namespace
}  // namespace lumra::inbox::test
