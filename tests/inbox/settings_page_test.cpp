/*
 * Checks the titles of the settings pages and the model behind the app's own settings view. That
 * model reads the package details through a function passed in, so the tests choose them or let
 * the reading fail, and it reports each change through the callback given to init().
 */
#include "inbox/settings/settings_page.h"

#include <gtest/gtest.h>

#include <QNetworkAccessManager>
#include <QSettings>

#include "core/errors.h"
#include "inbox/settings/lumra_settings_view.h"
#include "support/test_support.h"
#include "testing/silent_logger/silent_logger.h"

namespace lumra::inbox::test {
namespace {

using core::MessengerId;

TEST(SettingsPageTest, TitlesNameTheAppAndEachMessenger) {
  const std::pair<SettingsPage, QString> cases[] = {
      {LumraSettingsPage{}, "Lumra"},
      {ModulesSettingsPage{MessengerId::imessage}, "iMessage"},
      {ModulesSettingsPage{MessengerId::whatsapp}, "WhatsApp"},
      {ModulesSettingsPage{MessengerId::telegram}, "Telegram"},
      {ModulesSettingsPage{MessengerId::unknown}, "Unknown"},
  };
  for (const auto& [page, title] : cases) EXPECT_EQ(settingsPageTitle(page), title);
}

// The preferences are an INI file in a temporary directory, so the tests neither read nor change
// the user's real settings. Each later member refers to earlier ones, so their order matters.
class LumraSettingsViewWmTest : public ::testing::Test {
 protected:
  lumra::testing::TempDir dir;
  QSettings preferences{dir.file("preferences.ini"), QSettings::IniFormat};
  lumra::testing::SilentLogger logger;
  QNetworkAccessManager network;
  core::AnalyticsRepository analytics{logger, network, QUrl()};
  core::AppSettingsRepository appSettings{preferences, analytics};
};

TEST_F(LumraSettingsViewWmTest, TheVersionLineJoinsVersionAndBuildAndIsEmptyWhenUnreadable) {
  LumraSettingsViewWm wm(appSettings, [] { return PackageInfo{"1.2.0", "7"}; });
  int changes = 0;
  wm.init([&] { ++changes; });
  EXPECT_EQ(wm.versionText(), "1.2.0+7");
  // init() reports once, when the version becomes known.
  EXPECT_EQ(changes, 1);

  LumraSettingsViewWm unreadable(appSettings,
                                 []() -> PackageInfo { throw core::NotFoundError("no bundle"); });
  // The error thrown by the reader stays inside init(), which leaves the line empty.
  unreadable.init([] {});
  EXPECT_TRUE(unreadable.versionText().isEmpty());
}

TEST_F(LumraSettingsViewWmTest, FollowsTheSettingsUntilDisposed) {
  LumraSettingsViewWm wm(appSettings, [] { return PackageInfo{"1.0.0", "1"}; });
  int changes = 0;
  wm.init([&] { ++changes; });
  appSettings.setShowMessengerIconAlways(true);
  // One change from init() and one from the setting. After dispose() a further setting must leave
  // the count at 2.
  EXPECT_EQ(changes, 2);
  wm.dispose();
  appSettings.setShowMessengerIconAlways(false);
  EXPECT_EQ(changes, 2);
}

}  // namespace
}  // namespace lumra::inbox::test
