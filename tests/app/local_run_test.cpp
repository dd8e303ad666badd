#include <gtest/gtest.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QFile>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <csignal>

#include "app/app.h"
#include "app/lumra_main.h"
#include "app/root_view.h"
#include "core/routing/app_routes.h"
#include "core/start/google_sign_in_button.h"
#include "core/ui/search_text_field.h"
#include "features/last_searched_chats/last_searched_chats_repository.h"
#include "inbox/chats/chats_view.h"
#include "inbox/chats/chats_view_state.h"
#include "inbox/chats/tab_bar/chats_tab_bar.h"
#include "inbox/chats/tab_bar/tab_menu_item.h"
#include "inbox/command_bar/bar_command.h"
#include "inbox/command_bar/command_bar_view.h"
#include "inbox/command_bar/command_bar_view_wm.h"
#include "inbox/command_bar/command_shortcut.h"
#include "inbox/command_bar/suggestions_load.h"
#include "inbox/quick_setup/quick_setup_view.h"
#include "inbox/search/search_results_view.h"
#include "platform/url_opener/local_browser_url_opener.h"
#include "platform/url_opener/recording_url_opener.h"
#include "support/app_scopes.h"
#include "support/test_support.h"
#include "testing/fake_backend/fake_backend.h"
#include "testing/local_run/local_run_modules.h"
#include "tests/whatsapp/chromium_processes.h"

namespace lumra::app {
namespace {

using namespace std::chrono_literals;
using inbox::kCommandModifier;
using testing::findWidget;
using testing::waitUntil;
namespace routes = core::routing;

// Whether `done()` turns true before the deadline, for checks that should not end the test.
bool eventually(const std::function<bool()>& done, std::chrono::milliseconds deadline = 10s) {
  try {
    waitUntil(done, deadline);
    return true;
  } catch (const testing::DeadlineExceeded&) {
    return false;
  }
}

// The program as scripts/run starts it: the seeded modules, the development ".env" pointing at
// the fake backend, its own support folder and preferences, and this machine's platform. Only
// addresses that would leave the machine are recorded instead of handed to the desktop.
class LocalRunTest : public ::testing::Test {
 protected:
  LocalRunTest() {
    QFile example(testing::sourcePath("app/env.example"));
    if (!example.open(QIODevice::ReadOnly)) throw std::runtime_error("no app/env.example");
    scopes.writeEnv(example.readAll().replace("@FAKE_BACKEND@",
                                              QByteArray::fromStdString(backend.baseUrl())));
    qputenv("LUMRA_LAUNCH_AGENTS_HOME", scopes.dir.file("home").toUtf8());
    qputenv("LUMRA_LAUNCHCTL", "true");
  }
  ~LocalRunTest() override {
    lumra.reset();
    qunsetenv("LUMRA_LAUNCH_AGENTS_HOME");
    qunsetenv("LUMRA_LAUNCHCTL");
  }

  // With `whatsapp`, WhatsApp is the real module over the fake web client.
  void start(std::shared_ptr<testing::LocalWhatsapp> whatsapp = nullptr) {
    lumra = std::make_unique<LumraWindow>(
        testing::localRunModules(testing::loadSeed(testing::defaultSeedPath()), std::nullopt,
                                 std::move(whatsapp)),
        std::make_unique<platform::RecordedWindowChrome>(),
        [this](core::ChannelMessenger& channels) {
          auto platform = core::BasePlatform::system(channels);
          platform.urlOpener = std::make_unique<platform::LocalBrowserUrlOpener>(
              std::make_unique<platform::RecordingUrlOpener>(
                  [this](const QUrl& url) { openedElsewhere << url; }));
          return platform;
        });
    lumra->window().showWhenReady();
    // Key derivation of the encrypted store is deliberately slow.
    waitUntil([&] { return app() && window().isActiveWindow(); }, 60s);
  }
  void restart() {
    lumra.reset();
    start();
  }

  // The first sign-in, through the quick setup to the chats page.
  void signIn() {
    ASSERT_TRUE(shows(routes::kAuthRoute));
    findWidget<core::GoogleSignInButton>(app())->click();
    waitUntil([&] { return findWidget<inbox::QuickSetupView>(app()) != nullptr; }, 30s);
    for (auto* button : findWidget<inbox::QuickSetupView>(app())->findChildren<QAbstractButton*>())
      if (button->text() == "Start using Lumra") button->click();
    waitForChats();
  }

  QWidget& window() { return lumra->window(); }
  App* app() { return findWidget<App>(&window()); }
  bool shows(const char* top, const char* child = "") {
    return app()->router().currentTop() == top && app()->router().currentChild() == child;
  }
  RootDependency& scope() { return app::root(&findWidget<RootView>(app())->scope()); }
  inbox::ChatsView& chats() { return *findWidget<inbox::ChatsView>(app()); }
  inbox::CommandBarView* palette() { return findWidget<inbox::CommandBarView>(app()); }
  void waitForChats() {
    waitUntil([&] { return shows(routes::kRootRoute, routes::kChatsRoute) && app()->isVisible(); });
  }
  void openPalette() {
    QTest::keyClick(&chats(), Qt::Key_K, kCommandModifier);
    waitUntil([&] { return palette() != nullptr; });
  }
  void refocusWindow() {
    if (window().isMinimized()) window().showNormal();
    window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
  }

  // The chat list's rows on screen; each row binds its records as it is first drawn.
  std::vector<inbox::DialogPtr> visibleRows() {
    auto& list = chats().chatsList();
    std::vector<inbox::DialogPtr> rows;
    for (int row = 0; row < list.chatsModel().rowCount(); ++row)
      if (list.visualRect(list.chatsModel().index(row)).intersects(list.viewport()->rect()))
        rows.push_back(list.chatsModel().dialogAt(row));
    return rows;
  }
  // The first tab shows the important chats only; the groups have their own tab.
  void openGroupsTab() {
    for (auto* item : chats().tabBar().items())
      if (item->labelText() == "Groups") QTest::mouseClick(item, Qt::LeftButton);
    waitUntil([&] {
      auto& model = chats().chatsList().chatsModel();
      return model.rowCount() > 0 && model.dialogAt(0)->isGroup();
    });
  }
  // Every visible row of the kind drawn with its name, and at least one such row.
  bool rowsNamed(bool groups) {
    int named = 0;
    for (const auto& dialog : visibleRows()) {
      const auto& info = dialog->primaryInfo();
      if (info->isGroup() != groups) continue;
      if (info->title().value_or(QString()).isEmpty()) return false;
      ++named;
    }
    return named > 0;
  }

  QStringList tabLabels() {
    QStringList labels;
    for (auto* item : chats().tabBar().items()) labels << item->labelText();
    return labels;
  }
  std::vector<core::UnifiedObjectId> searchHistory() {
    std::vector<core::UnifiedObjectId> ids;
    for (const auto& chat : testing::await(scope().lastSearchedChatsRepository->getLastSearchedChats()))
      ids.push_back(chat.chatId);
    return ids;
  }

  testing::FakeBackend backend;
  testing::AppScopes scopes;
  QList<QUrl> openedElsewhere;
  std::unique_ptr<LumraWindow> lumra;
};

TEST_F(LocalRunTest, ANewUserSignsInUsesTheChatsAndPaletteAndARestartKeepsTheirState) {
  start();
  // The first sign-in opens the quick setup over the chats page.
  ASSERT_NO_FATAL_FAILURE(signIn());

  EXPECT_TRUE(eventually([&] { return rowsNamed(false); })) << "personal chats show their names";
  openGroupsTab();
  EXPECT_TRUE(eventually([&] { return rowsNamed(true); })) << "group chats show their names";

  // Every command of the palette can be chosen: it asks for what it needs, or runs at once.
  refocusWindow();
  openPalette();
  QStringList titles;
  for (auto* command : palette()->wm().filteredCommands().value()) titles << command->title();
  QTest::keyClick(palette()->input(), Qt::Key_Escape);
  waitUntil([&] { return palette() == nullptr; });
  QStringList ran;
  for (int index = 0; index < titles.size(); ++index) {
    SCOPED_TRACE(titles[index].toStdString());
    openPalette();
    for (int step = 0; step < index; ++step) QTest::keyClick(palette()->input(), Qt::Key_Down);
    ASSERT_EQ(palette()->wm().focusedTileIndex().value(), index);
    QTest::keyClick(palette()->input(), Qt::Key_Return);
    waitUntil([&] { return !palette() || palette()->wm().currentInputParam(); });
    if (auto* asking = palette()) {
      EXPECT_EQ(asking->wm().selectedCommand()->title(), titles[index]);
      QTest::keyClick(asking->input(), Qt::Key_Escape);
      waitUntil([&] { return palette() == nullptr; });
    } else {
      ran << titles[index];
    }
    if (shows(routes::kRootRoute, routes::kSettingsRoute)) {
      EXPECT_EQ(titles[index], "Open settings");
      app()->router().navigate(routes::kChatsRoute);
    }
    if (window().isMinimized()) {
      EXPECT_EQ(titles[index], "Minimize window");
    }
    waitForChats();
    refocusWindow();
  }
  for (const char* command : {"Open settings", "Minimize window", "Contact Us", "Toggle sidebar"})
    EXPECT_TRUE(ran.contains(command)) << command << " runs at once";
  EXPECT_TRUE(titles.contains("New split inbox") && !ran.contains("New split inbox"));
  EXPECT_EQ(openedElsewhere, QList<QUrl>{QUrl("mailto:support@lumra.app")});

  // The session outlives a restart; a split inbox and a searched chat are made after it.
  restart();
  waitForChats();
  refocusWindow();
  openPalette();
  QTest::keyClicks(palette()->input(), "New split inbox");
  QTest::keyClick(palette()->input(), Qt::Key_Return);
  waitUntil([&] { return palette()->wm().currentInputParam() != nullptr; });
  QTest::keyClicks(palette()->input(), "Clients");
  waitUntil([&] {
    const auto* load = palette()->wm().suggestions();
    return load && !load->isLoading() && load->data() && !load->data()->empty();
  });
  QTest::keyClick(palette()->input(), Qt::Key_Return);
  waitUntil([&] { return palette() == nullptr && tabLabels().contains("Clients"); });

  QTest::keyClick(&chats(), Qt::Key_Slash, kCommandModifier);
  auto& field = chats().searchField().lineEdit();
  QTest::keyClicks(&field, "Nora");
  auto& results = chats().searchResults().model();
  waitUntil([&] { return !chats().state().search().results().isLoading() && results.rowCount() > 0; });
  QTest::keyClick(&field, Qt::Key_Down);
  const auto searched = results.dialogAt(0)->id();
  QTest::keyClick(&field, Qt::Key_Return);
  waitUntil([&] { return searchHistory() == std::vector{searched}; });

  restart();
  waitForChats();
  EXPECT_TRUE(eventually([&] { return tabLabels().contains("Clients"); })) << "split inboxes load";
  refocusWindow();
  QTest::keyClick(&chats(), Qt::Key_Slash, kCommandModifier);
  EXPECT_TRUE(chats().searchField().lineEdit().text().isEmpty());
  auto& history = chats().searchResults().model();
  waitUntil([&] { return history.rowCount() == 1; });
  EXPECT_EQ(history.dialogAt(0)->id(), searched);
}

}  // namespace
}  // namespace lumra::app

namespace lumra::app {
namespace {

// The real WhatsApp module over the fake web client, as scripts/run has it: the page pairs itself
// after its QR code and the seed's WhatsApp chats reach the inbox; a restart needs no new
// pairing, though the page's address (and so its own storage) changed; the app quits, by ⌘Q or
// SIGTERM, only once its browser has ended.
TEST_F(LocalRunTest, WhatsappChatsArriveAfterTheQrCodeAndStaySignedInAcrossRestarts) {
  qputenv("XDG_CACHE_HOME", scopes.dir.file("cache").toUtf8());
  const auto seed = testing::loadSeed(testing::defaultSeedPath());
  const auto seeded = std::ranges::count(seed, core::MessengerId::whatsapp, &testing::SeedDialog::messenger);
  const auto listed = [&] {
    const auto& merged = *scope().chatModulesAggregator->dialogs().value();
    return std::ranges::count_if(merged, [](const auto& dialog) {
      return dialog->messengerId() == core::MessengerId::whatsapp;
    });
  };
  // Quits as the program does: once the app's event loop has ended, nothing of ours may run.
  const auto quitLeavesNoBrowser = [&](const std::function<void()>& askToQuit) {
    const auto browsers = testing::browserGroups(scopes.dir.file("cache"));
    ASSERT_FALSE(browsers.isEmpty());
    QTimer::singleShot(0, &window(), askToQuit);
    EXPECT_EQ(testing::execUntilQuit(60s), 0);
    EXPECT_EQ(testing::processesIn(browsers), 0);
    lumra.reset();
  };

  start(std::make_shared<testing::LocalWhatsapp>(seed, 0ms));
  ASSERT_NO_FATAL_FAILURE(signIn());
  waitUntil([&] { return listed() == seeded; }, 90s);
  ASSERT_NO_FATAL_FAILURE(refocusWindow());
  ASSERT_NO_FATAL_FAILURE(quitLeavesNoBrowser(
      [&] { QTest::keyClick(window().windowHandle(), Qt::Key_Q, Qt::ControlModifier); }));

  // It would pair itself only after the test ends.
  start(std::make_shared<testing::LocalWhatsapp>(seed, 1h));
  waitForChats();
  waitUntil([&] { return listed() == seeded; }, 60s);
  ASSERT_NO_FATAL_FAILURE(quitLeavesNoBrowser([] { ::kill(::getpid(), SIGTERM); }));
  qunsetenv("XDG_CACHE_HOME");
}

}  // namespace
}  // namespace lumra::app
