#include "whatsapp/login/whatsapp_login_view.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QProgressBar>
#include <QTest>

#include "core/ui/qr_code_view.h"
#include "core/ui/skeleton.h"
#include "features/feature_fixture.h"
#include "tests/whatsapp/whatsapp_chat_module_fixture.h"

namespace lumra::whatsapp {
namespace {

using core::ChatModuleStatus;

class WhatsappLoginViewTest : public WhatsappChatModuleTest {
 protected:
  void TearDown() override {
    view.reset();
    WhatsappChatModuleTest::TearDown();
  }

  void openView(bool showLogout = true) {
    view = std::make_unique<WhatsappLoginView>(*aggregator, stores->analytics, showLogout);
  }
  QStringList texts() const {
    QStringList shown;
    for (auto* label : view->page()->findChildren<QLabel*>()) shown << label->text();
    if (auto* label = qobject_cast<QLabel*>(view->page())) shown << label->text();
    return shown;
  }
  QStringList buttons() const {
    QStringList shown;
    for (auto* button : view->page()->findChildren<QAbstractButton*>()) shown << button->text();
    return shown;
  }
  std::optional<double> bar() const {
    auto* bar = view->page()->findChild<QProgressBar*>();
    if (!bar) return std::nullopt;
    return double(bar->value()) / bar->maximum();
  }
  // A download status as the module publishes it, once the view took it.
  void publish(ChromeDownloadStatus status) {
    const auto taken = status;
    module->chromeDownloadStatusStream().add(std::move(status));
    waitUntil([&] { return view->wm().downloadStatus() == taken; }, kDeadline);
  }
  QString qrShown() const {
    auto* qr = view->page()->findChild<core::ui::QrCodeView*>();
    return qr ? qr->text() : QString();
  }

  std::unique_ptr<WhatsappLoginView> view;
};

TEST_F(WhatsappLoginViewTest, ShowsTheStatusAndTheLatestDownloadStep) {
  makeModule();
  module->status().set(ChatModuleStatus::initing);
  // Statuses before the view opened are not shown.
  module->chromeDownloadStatusStream().add(ChromeDownloadStatusDownloading{0.3});
  openView();
  EXPECT_EQ(texts(), QStringList{"Initializing..."});

  struct Case {
    ChromeDownloadStatus status;
    QString text;
    std::optional<double> bar;
  };
  const std::vector<Case> downloads = {
      {ChromeDownloadStatusDownloading{0.5}, "Downloading required components...", 0.45},
      {ChromeDownloadStatusDownloading{1.0}, "Downloading required components...", 0.9},
      {ChromeDownloadStatusMounting{}, "Finishing up...", 1.0},
      {ChromeDownloadStatusDone{"/cache/Chromium"}, "Downloaded. Initializing...", std::nullopt},
      {ChromeDownloadStatusError{"Failed to download Chromium: 404"},
       "Failed to download Chromium: 404", std::nullopt},
  };
  for (const auto& c : downloads) {
    SCOPED_TRACE(c.text.toStdString());
    publish(c.status);
    EXPECT_EQ(texts(), QStringList{c.text});
    if (c.bar) {
      ASSERT_TRUE(bar());
      EXPECT_NEAR(*bar(), *c.bar, 1e-3);
    } else {
      EXPECT_FALSE(bar());
    }
  }

  struct StatusCase {
    ChatModuleStatus status;
    QStringList texts;
    QStringList buttons;
  };
  // No client yet: no QR text, and the account cannot be asked for, so its placeholder stays.
  const std::vector<StatusCase> statuses = {
      {ChatModuleStatus::none, {}, {"Initialize"}},
      {ChatModuleStatus::unauthorized, {"Waiting for QR Code..."}, {}},
      {ChatModuleStatus::disconnected, {"Disconnected"}, {}},
      {ChatModuleStatus::ready, {}, {}},
  };
  for (const auto& c : statuses) {
    module->status().set(c.status);
    EXPECT_EQ(texts(), c.texts) << int(c.status);
    EXPECT_EQ(buttons(), c.buttons) << int(c.status);
  }
  EXPECT_NE(qobject_cast<core::ui::Skeleton*>(view->page()), nullptr);
}

TEST_F(WhatsappLoginViewTest, InitializeStartsTheModuleAgain) {
  imageHost.start();  // serves no image: the start ends at the failed download
  makeModule();
  openView();
  std::vector<ChatModuleStatus> seen;
  auto following =
      module->status().listen([&](ChatModuleStatus status) { seen.push_back(status); });
  ASSERT_EQ(buttons(), QStringList{"Initialize"});
  view->page()->findChild<QAbstractButton*>()->click();
  waitUntil([&] { return seen.size() == 2; }, kDeadline);
  EXPECT_EQ(seen, (std::vector{ChatModuleStatus::initing, ChatModuleStatus::none}));
  EXPECT_EQ(buttons(), QStringList{"Initialize"});
}

// A browser that never starts (as one whose profile another holds): the start's failure is
// shown where the user looks, above "Initialize", until the next start.
TEST_F(WhatsappLoginViewTest, AFailedStartShowsItsErrorWithInitialize) {
  installBrowser();
  QFile script(cache.file(QLatin1String(testing::kChromiumExecutable)));
  ASSERT_TRUE(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
  script.write("#!/bin/sh\necho 'The profile appears to be in use' >&2\nexit 1\n");
  script.close();
  makeModule();
  openView();
  view->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
  std::vector<ChatModuleStatus> seen;
  auto following =
      module->status().listen([&](ChatModuleStatus status) { seen.push_back(status); });
  ASSERT_EQ(texts(), QStringList{});
  // A page shows its widgets a turn after it was built.
  const auto clickInitialize = [&] {
    waitUntil([&] { return view->page()->findChild<QAbstractButton*>()->isVisible(); }, kDeadline);
    QTest::mouseClick(view->page()->findChild<QAbstractButton*>(), Qt::LeftButton);
  };
  clickInitialize();
  waitUntil([&] { return seen.size() == 2; }, kDeadline);
  ASSERT_EQ(texts().size(), 1);
  EXPECT_TRUE(texts()[0].startsWith("The browser could not be started after 3 attempts: "))
      << texts()[0].toStdString();
  EXPECT_TRUE(texts()[0].contains("The profile appears to be in use")) << texts()[0].toStdString();
  EXPECT_EQ(buttons(), QStringList{"Initialize"});

  // The next start shows its own progress, not the earlier failure.
  installBrowser();
  clickInitialize();
  waitUntil([&] { return !qrShown().isEmpty(); }, kDeadline);
  noteBrowser();
  EXPECT_EQ(module->startError(), std::nullopt);
}

TEST_F(WhatsappLoginViewTest, SignsInByQrCodeShowsTheAccountAndSignsOut) {
  installBrowser();
  makeModule();
  openView();
  auto started = std::make_shared<bool>(false);
  pending.push_back(initAndMark(*module, started));
  waitUntil([&] { return !qrShown().isEmpty(); }, kDeadline);
  noteBrowser();
  const auto first = qrShown();
  EXPECT_EQ(first, module->client()->qrCodeNotifier().value());
  fake("refreshQr()");
  waitUntil([&] { return !qrShown().isEmpty() && qrShown() != first; }, kDeadline);

  fake("pair(...args)", nlohmann::json::array({"4917600000001@c.us"}));
  waitUntil([&] { return texts() == QStringList{"4917600000001", "android"}; }, kDeadline);
  ASSERT_EQ(buttons(), QStringList{"Logout"});
  // The quick setup's view has no "Logout".
  WhatsappLoginView quickSetup(*aggregator, stores->analytics, false);
  waitUntil([&] { return quickSetup.wm().account().has_value(); }, kDeadline);
  EXPECT_TRUE(quickSetup.page()->findChildren<QAbstractButton*>().isEmpty());

  // Signing out from a view whose analytics are on, as the settings modal's is.
  testing::AnalyticsCapture capture;
  view = std::make_unique<WhatsappLoginView>(*aggregator, *capture.analytics, true);
  waitUntil([&] { return !buttons().isEmpty(); }, kDeadline);
  std::vector<ChatModuleStatus> seen;
  auto following =
      module->status().listen([&](ChatModuleStatus status) { seen.push_back(status); });
  view->page()->findChild<QAbstractButton*>()->click();
  // The module is signed out at once; the page then reports its sign-out with a new QR code.
  waitUntil([&] { return !qrShown().isEmpty(); }, kDeadline);
  EXPECT_EQ(seen, (std::vector{ChatModuleStatus::none, ChatModuleStatus::unauthorized}));
  capture.waitForEvents(1);
  const auto loggedOut = capture.propertiesOf("messenger_logged_out_event");
  ASSERT_EQ(loggedOut.size(), 1u);
  EXPECT_EQ(loggedOut[0].value("messenger_id", ""), "WHATSAPP");

  // Another account signs in: the view shows it, not the first one.
  fake("pair(...args)", nlohmann::json::array({"4917600000002@c.us"}));
  waitUntil([&] { return texts() == QStringList{"4917600000002", "android"}; }, kDeadline);
}

}  // namespace
}  // namespace lumra::whatsapp
