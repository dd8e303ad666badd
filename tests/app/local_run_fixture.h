#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <source_location>

#include "app/app.h"
#include "app/lumra_main.h"
#include "app/root_view.h"
#include "conversation/compose_new_chat/compose_new_chat_view.h"
#include "conversation/compose_new_chat/compose_new_chat_view_wm.h"
#include "conversation/compose_new_chat/group_name_dialog.h"
#include "conversation/text_fields/new_message_input_widget.h"
#include "core/routing/app_routes.h"
#include "core/start/google_sign_in_button.h"
#include "core/start/logout_button.h"
#include "core/ui/qr_code_view.h"
#include "core/ui/search_text_field.h"
#include "features/last_searched_chats/last_searched_chats_repository.h"
#include "imessage/utils/imessage_utils.h"
#include "inbox/chats/chats_view.h"
#include "inbox/chats/chats_view_state.h"
#include "inbox/chats/tab_bar/chats_tab_bar.h"
#include "inbox/chats/tab_bar/tab_menu_item.h"
#include "inbox/command_bar/bar_command.h"
#include "inbox/command_bar/command_bar_view.h"
#include "inbox/command_bar/command_bar_view_wm.h"
#include "inbox/command_bar/command_shortcut.h"
#include "inbox/command_bar/suggestions_load.h"
#include "inbox/quick_setup/imessage_quick_setup_view.h"
#include "inbox/quick_setup/permission_card.h"
#include "inbox/quick_setup/quick_setup_view.h"
#include "inbox/search/search_results_view.h"
#include "inbox/settings/settings_page_tile.h"
#include "inbox/settings/settings_view.h"
#include "platform/url_opener/local_browser_url_opener.h"
#include "platform/url_opener/recording_url_opener.h"
#include "support/app_scopes.h"
#include "support/test_support.h"
#include "testing/fake_backend/fake_backend.h"
#include "testing/fake_osascript/fake_osascript.h"
#include "testing/local_run/local_run_messages.h"
#include "testing/local_run/local_run_modules.h"
#include "testing/messages_fixture/lifelike_chats.h"
#include "tests/whatsapp/chromium_processes.h"

namespace lumra::app {

using namespace std::chrono_literals;
using inbox::kCommandModifier;
using testing::findWidget;
using testing::waitUntil;
namespace routes = core::routing;

// Whether `done()` turns true before the deadline, for checks that should not end the test.
inline bool eventually(const std::function<bool()>& done,
                       std::chrono::milliseconds deadline = 10s) {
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
    scopes.writeEnv(
        example.readAll().replace("@FAKE_BACKEND@", QByteArray::fromStdString(backend.baseUrl())));
    qputenv("LUMRA_LAUNCH_AGENTS_HOME", scopes.dir.file("home").toUtf8());
    qputenv("LUMRA_LAUNCHCTL", "true");
    // The simulated Messages app writes its chat.db, and the browser its profile, in these
    // folders: left to the user's home, tests running side by side would share them.
    qputenv("LUMRA_MESSAGES_FOLDER", scopes.dir.file("home/Library/Messages").toUtf8());
    qputenv("XDG_CACHE_HOME", scopes.dir.file("cache").toUtf8());
  }
  ~LocalRunTest() override {
    lumra.reset();
    // An app ended without quitting leaves its browser running, as a crash would, for its next
    // start to reuse; nothing starts it again here, and the rest of the suite shares the machine.
    for (const auto& group : testing::browserGroups(scopes.dir.path()))
      ::kill(-group.toInt(), SIGKILL);
    for (const char* name :
         {"LUMRA_LAUNCH_AGENTS_HOME", "LUMRA_LAUNCHCTL", "LUMRA_MESSAGES_FOLDER", "XDG_CACHE_HOME"})
      qunsetenv(name);
  }

  // With `whatsapp`, WhatsApp is the real module over the fake web client; with `telegram`,
  // Telegram the real module over the scripted TDLib.
  void start(std::shared_ptr<testing::LocalWhatsapp> whatsapp = nullptr,
             std::optional<testing::LocalTelegram> telegram = std::nullopt) {
    lumra = std::make_unique<LumraWindow>(
        testing::localRunModules(testing::loadSeed(testing::defaultSeedPath()), telegram,
                                 std::move(whatsapp)),
        std::make_unique<platform::RecordedWindowChrome>(),
        [this](core::ChannelMessenger& channels) {
          auto platform = core::BasePlatform::system(channels);
          const auto elsewhere = [this](const QUrl& url) { openedElsewhere << url; };
          platform.urlOpener = std::make_unique<platform::RecordingUrlOpener>(elsewhere);
          platform.signInUrlOpener = std::make_unique<platform::LocalBrowserUrlOpener>(
              std::make_unique<platform::RecordingUrlOpener>(elsewhere));
          return platform;
        });
    lumra->window().showWhenReady();
    // Key derivation of the encrypted store is deliberately slow.
    waitUntil([&] { return app() && window().isActiveWindow(); }, 60s);
  }
  // The local run's fixture Messages database in the test's home, as scripts/run writes it.
  // Answers the database's path.
  QString useLocalRunMessages() { return testing::useLocalRunMessages(scopes.dir.file("home")); }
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
    for (const auto& chat :
         testing::await(scope().lastSearchedChatsRepository->getLastSearchedChats()))
      ids.push_back(chat.chatId);
    return ids;
  }

  testing::FakeBackend backend;
  testing::AppScopes scopes;
  QList<QUrl> openedElsewhere;
  std::unique_ptr<LumraWindow> lumra;
};

}  // namespace lumra::app
