/*
 * Drives the app's widget tree against a fake backend, from sign-in through the chats page,
 * command palette and settings, mostly by simulated keys and clicks. The base fixture nests two
 * asynchronous scope widgets and keeps a raw pointer to the app built in the inner one; derived
 * fixtures add signing in, typing at window level and seeded modules. What a test sets in the
 * fixture has to be in place before the app or its signed-in scope is built, because the builders
 * read those members then. Much of the work runs in the event loop, so tests poll for a state
 * before they check details, and pump events for a moment before checking that nothing happened.
 */
#include "app/app.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "app/root_view.h"
#include "core/onboarding/onboarding_repository.h"
#include "core/routing/app_routes.h"
#include "core/routing/router_outlet.h"
#include "core/scope/base_dependency.h"
#include "core/scope/dependency_widget.h"
#include "core/scope/global_dependency.h"
#include "core/start/auth_view.h"
#include "core/start/google_sign_in_button.h"
#include "core/start/logout_button.h"
#include "core/ui/menu.h"
#include "core/ui/switch_row.h"
#include "imessage/chat_view/imessage_chat_page.h"
#include "imessage/chat_view/imessage_chat_view.h"
#include "inbox/chats/chats_tab_filter.h"
#include "inbox/chats/chats_view.h"
#include "inbox/command_bar/command_bar_view.h"
#include "inbox/settings/lumra_login_widget.h"
#include "inbox/settings/lumra_settings_view.h"
#include "inbox/settings/settings_page_tile.h"
#include "inbox/settings/settings_view.h"
#include "support/app_scopes.h"
#include "support/test_support.h"
#include "testing/fake_backend/fake_backend.h"
#include "testing/fake_chat_module/fake_chat_module.h"
#include "testing/local_run/local_run_modules.h"
#include "testing/messages_fixture/messages_fixture.h"
#include "testing/window_focus/counting_window_focus.h"

namespace lumra::app {
namespace {

using namespace std::chrono_literals;
using core::MessengerId;
using testing::findWidget;
using testing::waitUntil;
namespace routes = core::routing;

// The whole app below its window against the fake backend, with fake messenger modules.
class AppTest : public ::testing::Test {
 protected:
  // The env is written here, ahead of start(), so the base scope is made with it. The API and the
  // Google sign-in share the fake backend's one address.
  AppTest() {
    const auto url = QByteArray::fromStdString(backend.baseUrl());
    scopes.writeEnv("SECURE_STORAGE_PASSWORD=dev\nAPI_URL=" + url + "\nGOOGLE_OAUTH_URL=" + url +
                    "\n");
  }
  // Members are destroyed in reverse order of declaration, so without this reset the ones declared
  // below `window`, such as `seed`, would be gone while the widget tree still stood. Resetting
  // first tears the tree down with the whole fixture alive.
  ~AppTest() override { window.reset(); }

  // Returns once the inner builder has set `app`. A test may call it again after resetting
  // `window`, but has to null `app` first, or the wait would end at once on the old pointer.
  void start() {
    window = std::make_unique<core::AsyncDependencyWidget<core::BaseDependency>>(
        [this] { return scopes.makeBase(); },
        [this](QWidget* parent) {
          // The global scope sits inside the base scope's widget, so the app is built only after
          // both are ready.
          return new core::AsyncDependencyWidget<core::GlobalDependency>(
              [] { return std::make_unique<core::GlobalDependency>(); },
              [this](QWidget* parent) { return app = new App(modules(), chrome, windowFocus, parent); },
              parent);
        });
    window->resize(1200, 800);
    window->show();
    // Key derivation of the encrypted store is deliberately slow.
    waitUntil([&] { return app != nullptr; }, 60s);
    // Otherwise the quick setup opens over the chats page at the first sign-in.
    if (quickSetupDone)
      core::OnboardingRepository(*core::base(app).prefs).setCompleted(core::OnboardingStep::quickSetup);
  }

  // Picks the kind of modules when the App is constructed, but the returned factory runs later,
  // when the signed-in scope is built. Each run adds one to `modulesBuilt`, so the counter tells
  // how many times that scope was built.
  RootDependency::ModulesFactory modules() {
    if (seed) {
      return [this](RootDependency& scope) {
        ++modulesBuilt;
        // localRunModules() returns a factory itself, which is called right away with the scope.
        return testing::localRunModules(*seed)(scope);
      };
    }
    return [this](RootDependency&) {
      ++modulesBuilt;
      RootDependency::Modules built;
      // The settings list its module pages in this order, after the app's own page: Telegram,
      // built third, is tile 3.
      for (const auto messenger :
           {MessengerId::imessage, MessengerId::whatsapp, MessengerId::telegram})
      {
        auto module = std::make_unique<testing::FakeChatModule>(messenger);
        // Read when the factory runs, so a test can still change `moduleStatus` up to the sign-in.
        module->statusAfterInit = moduleStatus;
        built.push_back(std::move(module));
      }
      return built;
    };
  }

  // Dereferences `app`, so it can be used only after start().
  core::AuthRepository& auth() { return *core::global(app).authRepository; }
  // Both levels have to match. With `child` left out the current child must be empty, so
  // shows(kAuthRoute) is false while a child route is open.
  bool shows(const char* top, const char* child = "") {
    return app->router().currentTop() == top && app->router().currentChild() == child;
  }

  testing::FakeBackend backend;
  platform::RecordedWindowChrome chrome;
  testing::CountingWindowFocus windowFocus;
  testing::AppScopes scopes;
  std::unique_ptr<core::AsyncDependencyWidget<core::BaseDependency>> window;
  // Not owned: it points into the tree under `window` and dangles once that is reset. Null also
  // means "not started yet" to SettingsTest.
  App* app = nullptr;
  int modulesBuilt = 0;
  // When false, start() leaves the quick setup step unmarked, and the first sign-in opens it.
  bool quickSetupDone = true;
  core::ChatModuleStatus moduleStatus = core::ChatModuleStatus::ready;
  // When set, the local run's seeded modules over the signed-in scope's stores.
  std::optional<std::vector<testing::SeedDialog>> seed;
};

// Signed in, on the chats page, with the window focused and the settings open.
class SettingsTest : public AppTest {
 protected:
  // Starts and signs in on the first call only; later calls just navigate, so a test can close the
  // settings and open them again in the same session. The route is checked with no wait because
  // navigate() is expected to switch at once.
  inbox::SettingsView* openSettings() {
    if (!app) {
      start();
      testing::await(auth().loginWithGoogle(), 30s);
      waitUntil([&] { return shows(routes::kRootRoute, routes::kChatsRoute); });
      window->activateWindow();
      // EXPECT, not ASSERT: gtest's ASSERT macros return without a value, which a function with a
      // result can't do.
      EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    app->router().navigate(routes::kSettingsRoute);
    EXPECT_TRUE(shows(routes::kRootRoute, routes::kSettingsRoute));
    return findWidget<inbox::SettingsView>(app);
  }
  // Visibility is judged relative to `parent`, so a button hidden inside it is skipped even if the
  // parent itself is not on screen.
  QStringList buttonTexts(QWidget* parent) {
    QStringList texts;
    for (auto* button : parent->findChildren<QAbstractButton*>())
      if (button->isVisibleTo(parent)) texts << button->text();
    return texts;
  }
};

TEST_F(AppTest, SignsInThroughGoogleAndReturnsToSignInOnSignOut) {
  start();
  EXPECT_TRUE(shows(routes::kAuthRoute));
  ASSERT_NE(findWidget<core::AuthView>(app), nullptr);
  // Gives a root page built late by the event loop time to appear, so the checks for its absence
  // mean something.
  testing::pumpEvents(50ms);
  // Signed out, the root page and its scope are never built.
  EXPECT_EQ(findWidget<RootView>(app), nullptr);
  EXPECT_EQ(modulesBuilt, 0);

  auto* signIn = findWidget<core::GoogleSignInButton>(app);
  ASSERT_NE(signIn, nullptr);
  signIn->click();
  // The click sets off the whole sign-in with its requests, hence the longer limit.
  waitUntil([&] { return shows(routes::kRootRoute, routes::kChatsRoute); }, 30s);
  EXPECT_EQ(findWidget<core::AuthView>(app), nullptr);
  // The chats page starts the signed-in scope as it opens.
  ASSERT_NE(findWidget<RootView>(app), nullptr);
  EXPECT_EQ(modulesBuilt, 1);

  testing::await(auth().logout());
  waitUntil([&] { return shows(routes::kAuthRoute); });
  EXPECT_EQ(findWidget<RootView>(app), nullptr);
  EXPECT_NE(findWidget<core::AuthView>(app), nullptr);
}

TEST_F(AppTest, AStoredSessionOpensTheRootPageAtStart) {
  start();
  testing::await(auth().loginWithGoogle(), 30s);
  waitUntil([&] { return shows(routes::kRootRoute, routes::kChatsRoute); });
  // Destroys the widgets and their scopes, while `scopes` and `backend` live on in the fixture.
  // The session the first run stored is what the second start has to find.
  window.reset();
  app = nullptr;

  start();
  // No wait here: the root page must already be the current route when the app exists, without a
  // detour through the sign-in page.
  EXPECT_TRUE(shows(routes::kRootRoute, routes::kChatsRoute));
  EXPECT_EQ(findWidget<core::AuthView>(app), nullptr);
}

TEST_F(AppTest, CommandShiftETogglesTheLogKeepingThePageAndItsScope) {
  start();
  testing::await(auth().loginWithGoogle(), 30s);
  waitUntil([&] { return shows(routes::kRootRoute, routes::kChatsRoute); });
  auto* root = findWidget<RootView>(app);
  auto& scope = app::root(&root->scope());
  // A QPointer turns null when its widget is deleted, so the last checks can tell a page that was
  // hidden and shown again from one that was rebuilt.
  QPointer<QWidget> page = findWidget<routes::RouterOutlet>(root)->page();
  ASSERT_TRUE(page);

  // Shortcuts and keyboard focus work only in the active window, so activation has to finish
  // before keys are sent.
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  // Qt maps ControlModifier to the Command key on macOS, which is why the test speaks of Command.
  QTest::keyClick(window.get(), Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
  ASSERT_NE(root->realtimeLog(), nullptr);
  EXPECT_TRUE(root->realtimeLog()->isVisible());
  EXPECT_TRUE(root->realtimeLog()->hasFocus());
  EXPECT_FALSE(page->isVisible());

  QTest::keyClick(window.get(), Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(root->realtimeLog(), nullptr);
  EXPECT_TRUE(page && page->isVisible());
  // An equal address alone could belong to a new scope placed in freed memory; the build count
  // still being 1 rules that out.
  EXPECT_EQ(&app::root(&root->scope()), &scope);
  EXPECT_EQ(modulesBuilt, 1);
}

TEST_F(AppTest, TheCommandKeysOfTheChatsPageOpenThePaletteAndRunCommands) {
  start();
  testing::await(auth().loginWithGoogle(), 30s);
  waitUntil([&] { return shows(routes::kRootRoute, routes::kChatsRoute); });
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  // Looked up anew on each call, since closing the palette removes the widget and opening it makes
  // another.
  auto palette = [&] { return findWidget<inbox::CommandBarView>(app); };
  auto chats = [&] { return findWidget<inbox::ChatsView>(app); };

  QTest::keyClick(chats(), Qt::Key_K, Qt::ControlModifier);
  waitUntil([&] { return shows(routes::kRootRoute, routes::kCommandBarRoute) && palette(); });
  // Opened by its own key, the palette shows the plain list with no command chosen.
  EXPECT_EQ(palette()->wm().selectedCommand(), nullptr);
  QTest::keyClick(palette()->input(), Qt::Key_Escape);
  waitUntil([&] { return shows(routes::kRootRoute, routes::kChatsRoute) && !palette(); });

  // A command that needs input opens the palette on itself.
  QTest::keyClick(chats(), Qt::Key_O, Qt::ControlModifier);
  waitUntil([&] { return shows(routes::kRootRoute, routes::kCommandBarRoute) && palette(); });
  ASSERT_NE(palette()->wm().selectedCommand(), nullptr);
  EXPECT_EQ(palette()->wm().selectedCommand()->title(), "Open chat");
  QTest::keyClick(palette()->input(), Qt::Key_Escape);
  waitUntil([&] { return shows(routes::kRootRoute, routes::kChatsRoute) && !palette(); });

  // One that needs none runs at once, here through the router.
  QTest::keyClick(chats(), Qt::Key_Period, Qt::ControlModifier);
  waitUntil([&] { return shows(routes::kRootRoute, routes::kSettingsRoute); });
  EXPECT_EQ(palette(), nullptr);
}

// Keys typed as a user types them: to the window, which hands them to its focus widget.
class KeyboardFocusTest : public AppTest {
 protected:
  // Waits for the chats view as well as the route, because the helpers below dereference chats().
  void signIn() {
    start();
    testing::await(auth().loginWithGoogle(), 30s);
    waitUntil([&] { return shows(routes::kRootRoute, routes::kChatsRoute) && chats(); });
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  }
  // Sends the key to the native window, so Qt picks the receiver by focus. A key sent straight to
  // a widget would arrive even if that widget had lost the focus, and would hide the very thing
  // tested here.
  void type(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(window->windowHandle(), key, modifiers);
  }
  inbox::ChatsView* chats() { return findWidget<inbox::ChatsView>(app); }
  QString selectedTab() {
    return inbox::filterTypeName(chats()->state().splitInboxes().selectedFilterTab().value());
  }
  // Tab moves to the next tab only while the chats page has the keyboard.
  void expectThePageTakesKeys(const char* after) {
    // The name is compared with the one before the key, so this works from whichever tab is
    // selected. Each successful call leaves the selection on another tab.
    const QString before = selectedTab();
    type(Qt::Key_Tab);
    waitUntil([&] { return selectedTab() != before; }, 5s);
    EXPECT_NE(selectedTab(), before) << after;
  }
};

TEST_F(KeyboardFocusTest, TheChatsPageGetsTheKeyboardBackWhenAnOverlayOrThePanelCloses) {
  signIn();
  auto palette = [&] { return findWidget<inbox::CommandBarView>(app); };
  expectThePageTakesKeys("at start");

  type(Qt::Key_K, Qt::ControlModifier);
  waitUntil([&] { return shows(routes::kRootRoute, routes::kCommandBarRoute) && palette(); });
  type(Qt::Key_Escape);
  waitUntil([&] { return shows(routes::kRootRoute, routes::kChatsRoute) && !palette(); });
  expectThePageTakesKeys("the palette closed with Esc");

  type(Qt::Key_K, Qt::ControlModifier);
  waitUntil([&] { return palette() != nullptr; });
  // The text goes to whatever holds the focus, so this also relies on the palette having taken it
  // on opening. Return then runs the command the text has narrowed the list to.
  QTest::keyClicks(QApplication::focusWidget(), "Toggle sidebar");
  type(Qt::Key_Return);
  waitUntil([&] { return shows(routes::kRootRoute, routes::kChatsRoute) && !palette(); });
  expectThePageTakesKeys("a palette command ran");

  type(Qt::Key_Period, Qt::ControlModifier);
  waitUntil([&] { return shows(routes::kRootRoute, routes::kSettingsRoute); });
  // The same key that opened the settings closes them.
  type(Qt::Key_Period, Qt::ControlModifier);
  waitUntil([&] { return shows(routes::kRootRoute, routes::kChatsRoute); });
  expectThePageTakesKeys("the settings closed with Command+.");

  auto* root = findWidget<RootView>(app);
  type(Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
  // Checked without a wait: the key press itself shows and hides the log.
  ASSERT_NE(root->realtimeLog(), nullptr);
  type(Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
  ASSERT_EQ(root->realtimeLog(), nullptr);
  expectThePageTakesKeys("the log panel hid");
}

// The local run's modules as a user meets them: through the row menu and the palette.
class SeededModulesTest : public KeyboardFocusTest {
 protected:
  // Both the folder and the seed have to be set before start(): modules() looks at `seed` when the
  // app is constructed. `messagesHome` is already built here, as members are initialized before
  // the constructor body.
  SeededModulesTest() {
    // iMessage is the real module here, over an empty Messages folder of the test's own.
    qputenv("LUMRA_MESSAGES_FOLDER", (messagesHome.path() + "/Library/Messages").toUtf8());
    // The tests count on this mix: two personal chats from different messengers and one group,
    // three in total, with only the group muted.
    seed = std::vector<testing::SeedDialog>{
        {.messenger = MessengerId::whatsapp, .id = "1", .title = "Anna Berg", .minutesAgo = 1},
        {.messenger = MessengerId::telegram, .id = "2", .title = "Olaf Nilsen", .minutesAgo = 2},
        {.messenger = MessengerId::whatsapp, .id = "3", .title = "Climbing club", .group = true,
         .minutesAgo = 3, .muted = true},
    };
  }
  // The variable belongs to the process, so it would otherwise carry this test's folder into the
  // next one.
  ~SeededModulesTest() override { qunsetenv("LUMRA_MESSAGES_FOLDER"); }

  const testing::TempDir messagesHome;
  // Clicks are sent to the native window, so a point in a widget has to be converted to the
  // window's coordinates first.
  QPoint inWindow(QWidget* widget, QPoint point) { return widget->mapTo(window.get(), point); }
  // The row menu of the chat list's row `row`, opened with a right click.
  core::ui::MenuPanel* openRowMenu(int row) {
    auto& list = chats()->chatsList();
    // visualRect() answers in the viewport's coordinates, which is why the viewport and not the
    // list is mapped below.
    const QPoint centre = list.visualRect(list.chatsModel().index(row)).center();
    QTest::mouseClick(window->windowHandle(), Qt::RightButton, {},
                      inWindow(list.viewport(), centre));
    waitUntil([&] { return findWidget<core::ui::MenuPanel>(window.get()) != nullptr; });
    return findWidget<core::ui::MenuPanel>(window.get());
  }
  // Keeps the order of the menu's items, so an index found here also fits itemRect().
  QStringList labels(core::ui::MenuPanel* menu) {
    QStringList texts;
    for (const auto& item : menu->items()) texts << item.label;
    return texts;
  }
};

TEST_F(SeededModulesTest, MuteFromTheRowMenuMutesTheChatThroughTheAppsMuteSettings) {
  signIn();
  // Important lists the personal chats once their messengers have synced; each messenger's
  // sync may reorder the rows, so the chat is found by its id, not its place.
  waitUntil([&] { return chats()->state().chats().filteredChats().size() == 2; });
  // Which of the two chats comes first doesn't matter; this one is kept and followed by id from
  // here on.
  const auto dialog = chats()->state().chats().filteredChats().front();
  const auto rowOfDialog = [&] {
    auto& model = chats()->chatsList().chatsModel();
    for (int row = 0; row < model.rowCount(); ++row)
      if (model.dialogAt(row)->id() == dialog->id()) return row;
    return -1;
  };
  ASSERT_FALSE(dialog->isMuted());
  auto* menu = openRowMenu(rowOfDialog());
  ASSERT_TRUE(labels(menu).contains("Mute"));
  // The position of the label is the item's index, used to find where to click.
  const int mute = static_cast<int>(labels(menu).indexOf("Mute"));
  QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {},
                    inWindow(menu, menu->itemRect(mute).center()));
  waitUntil([&] { return dialog->isMuted(); });
  auto& settings = *app::root(&findWidget<RootView>(app)->scope()).notificationFilterRepository;
  // Checks that an entry exists for the chat before the next line reads through it.
  ASSERT_TRUE(settings.settings().value(dialog->id()));
  EXPECT_TRUE(settings.settings().value(dialog->id())->muted);
  // The first menu has to be gone before the second opens, or openRowMenu() would find the old one
  // at once and return its labels.
  type(Qt::Key_Escape);
  waitUntil([&] { return findWidget<core::ui::MenuPanel>(window.get()) == nullptr; });
  // The row is looked up again, since the list may have been reordered in between.
  EXPECT_TRUE(labels(openRowMenu(rowOfDialog())).contains("Unmute"));
}

TEST_F(SeededModulesTest, TheSeededMuteReachesTheAppAndRemindMeListsThePeopleOfThePersonalChats) {
  signIn();
  auto& scope = app::root(&findWidget<RootView>(app)->scope());
  // Waits for the three seeded chats, so the loop below can't pass on an empty or partial list.
  waitUntil([&] { return scope.chatModulesAggregator->dialogs().value()->size() == 3; });
  // The seed mutes the group only; the app's settings hold what the messengers report.
  waitUntil([&] {
    // Muted must equal group: "Climbing club" is true and true, "Anna Berg" false and false. One
    // chat where they differ keeps the wait going.
    for (const auto& dialog : *scope.chatModulesAggregator->dialogs().value())
      if (dialog->isMuted() != dialog->isGroup()) return false;
    return true;
  });
  // The palette lists the people known when it opens: the modules name theirs as they start.
  auto& modules = *scope.chatModulesAggregator;
  waitUntil([&] {
    for (const auto messenger : modules.getMessengerIdsFromActiveModules())
      if (modules.getModuleByMessengerId(messenger)->status().value() !=
          core::ChatModuleStatus::ready)
        return false;
    return true;
  });

  type(Qt::Key_R, Qt::ControlModifier);
  auto palette = [&] { return findWidget<inbox::CommandBarView>(app); };
  waitUntil([&] { return palette() != nullptr; });
  // Reads the texts from the list's model, so rows scrolled out of sight count too.
  auto rows = [&] {
    QStringList texts;
    auto* model = palette()->list()->model();
    for (int row = 0; row < model->rowCount(); ++row)
      texts << model->index(row, 0).data(Qt::DisplayRole).toString();
    return texts;
  };
  waitUntil([&] { return rows().contains("Anna Berg") && rows().contains("Olaf Nilsen"); });
  // Comes after both people are listed; checked earlier, it would pass on a list not yet filled.
  EXPECT_FALSE(rows().contains("Climbing club"));
}

TEST_F(SeededModulesTest, AnIMessageChatOpensInTheIMessageChatView) {
  const QString folder = messagesHome.path() + "/Library/Messages";
  // The folder and its database are made before signing in, so the real iMessage module finds them
  // when it starts.
  QDir().mkpath(folder);
  testing::MessagesFixture messages((folder + "/chat.db").toStdString());
  const auto handle = messages.addHandle({"+15550142"});
  const auto chat = messages.addChat(
      {.guid = "iMessage;-;+15550142", .chatIdentifier = "+15550142", .handles = {handle}});
  // Dated now, while the newest seeded chat is a minute old, so this chat sorts to the top. The
  // chat and handle ids returned above tie the message to its conversation.
  messages.addMessage({.guid = "m1",
                       .chats = {chat},
                       .date = testing::messagesDate(QDateTime::currentDateTimeUtc()),
                       .text = "See you at noon",
                       .handleId = handle});
  signIn();
  // The newest chat heads the list; focusing it opens it.
  waitUntil([&] {
    // The list may still be empty while the messengers sync, and front() on an empty list is
    // undefined.
    const auto& listed = chats()->state().chats().filteredChats();
    return !listed.empty() && listed.front()->messengerId() == MessengerId::imessage;
  });
  type(Qt::Key_Down);
  waitUntil([&] { return findWidget<imessage::IMessageChatPage>(app) != nullptr; });
  auto& wm = findWidget<imessage::IMessageChatPage>(app)->view().wm();
  EXPECT_EQ(wm.dialogId(), imessage::IMessageObjectId("iMessage;-;+15550142"));
  waitUntil([&] {
    // The state is null until the messages of the chat are there, so null means keep waiting.
    const auto* state = wm.chatMessagesState();
    if (!state) return false;
    // The items are a variant of several kinds; get_if gives null for those that are not messages,
    // and they are passed over.
    for (const auto& item : state->items())
      if (const auto* message = std::get_if<imessage::MessageChatItem>(&item))
        if (message->message->universalText() == "See you at noon") return true;
    return false;
  });
}

TEST_F(KeyboardFocusTest, TheChatsPageTakesTheKeyboardWhenTheQuickSetupCloses) {
  quickSetupDone = false;
  start();
  // Clears the stored mark so the step counts as not done whatever the stores held. It has to
  // happen before the sign-in, which decides whether the quick setup opens.
  core::base(app).prefs->remove("onboarding_quickSetup");
  testing::await(auth().loginWithGoogle(), 30s);
  waitUntil([&] { return shows(routes::kRootRoute, routes::kQuickSetupRoute); });
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  // Found by its text among the visible buttons, as a user would find it.
  QAbstractButton* startUsing = nullptr;
  for (auto* button : app->findChildren<QAbstractButton*>())
    if (button->text() == "Start using Lumra" && button->isVisible()) startUsing = button;
  ASSERT_NE(startUsing, nullptr);
  QTest::mouseClick(startUsing, Qt::LeftButton);
  waitUntil([&] { return shows(routes::kRootRoute, routes::kChatsRoute); });
  expectThePageTakesKeys("the quick setup closed");
}

TEST_F(AppTest, TheFirstSignInOpensTheQuickSetupOnceAndClosingItReturnsToTheChats) {
  quickSetupDone = false;
  start();
  core::base(app).prefs->remove("onboarding_quickSetup");
  testing::await(auth().loginWithGoogle(), 30s);
  waitUntil([&] { return shows(routes::kRootRoute, routes::kQuickSetupRoute); });
  // Closes the quick setup by leaving its route instead of pressing its button; the step has to be
  // marked done this way too.
  app->router().navigate(routes::kChatsRoute);
  waitUntil([&] {
    // A fresh repository over the same prefs, so this sees what was stored and not the state of
    // some object in the app.
    return core::OnboardingRepository(*core::base(app).prefs)
        .isCompleted(core::OnboardingStep::quickSetup);
  });
  EXPECT_TRUE(shows(routes::kRootRoute, routes::kChatsRoute));
  // The onboarding goes on once the quick setup is gone: its first hint shows.
  waitUntil([&] {
    // Searches the widgets of the whole application, so the hint is found even if it is not a
    // child of `app`.
    for (auto* widget : QApplication::allWidgets())
      if (auto* label = qobject_cast<QLabel*>(widget);
          label && label->text() == "Welcome to Lumra!" && label->isVisible())
        return true;
    return false;
  });
}

TEST_F(SettingsTest, ListsEveryModuleWhateverItsStatusAndOpensOnTheAppPage) {
  // Has to be set before openSettings(), which signs in and so builds the modules. With this
  // status they must still be listed.
  moduleStatus = core::ChatModuleStatus::none;
  auto* settings = openSettings();
  ASSERT_NE(settings, nullptr);
  EXPECT_EQ(settings->pageTitles(), (QStringList{"Lumra", "iMessage", "WhatsApp", "Telegram"}));
  EXPECT_TRUE(settings->pageTiles()[0]->selected());
  EXPECT_NE(dynamic_cast<inbox::LumraSettingsView*>(settings->pageContent()), nullptr);

  settings->pageTiles()[3]->click();
  testing::pumpEvents();
  EXPECT_FALSE(settings->pageTiles()[0]->selected());
  EXPECT_TRUE(settings->pageTiles()[3]->selected());
  EXPECT_EQ(settings->wm().selectedPage().value(),
            inbox::SettingsPage(inbox::ModulesSettingsPage{MessengerId::telegram}));
}

TEST_F(SettingsTest, CommandPeriodRightAfterOpeningAndAClickOutsideTheCardClose) {
  auto* settings = openSettings();
  QPointer<QWidget> opened = settings;
  // The modal holds the keyboard focus as soon as it is open.
  auto* focused = QApplication::focusWidget();
  // The focus may sit on the modal itself or on something inside it; either way the key reaches
  // the settings.
  ASSERT_TRUE(focused == settings || settings->isAncestorOf(focused));
  QTest::keyClick(focused, Qt::Key_Period, Qt::ControlModifier);
  waitUntil([&] { return shows(routes::kRootRoute, routes::kChatsRoute) && !opened; });

  settings = openSettings();
  opened = settings;
  const QRect card = settings->card()->geometry();
  // The event goes to the settings widget itself with a point on the card, so it is the position
  // that must keep the modal open.
  QTest::mouseClick(settings, Qt::LeftButton, {}, card.center());
  // Lets a wrong close take effect before the check that the settings are still there.
  testing::pumpEvents(20ms);
  EXPECT_TRUE(opened);
  // Three pixels from the corner lies outside the card, on the area around it.
  QTest::mouseClick(settings, Qt::LeftButton, {}, QPoint(3, 3));
  waitUntil([&] { return shows(routes::kRootRoute, routes::kChatsRoute) && !opened; });
}

TEST_F(SettingsTest, TheSwitchesShowAndStoreTheSettings) {
  auto* settings = openSettings();
  auto* page = dynamic_cast<inbox::LumraSettingsView*>(settings->pageContent());
  ASSERT_NE(page, nullptr);
  auto& appSettings = *core::base(app).appSettings;
  const auto& rows = page->switchRows();
  // Each toggle holds a label and pointers to the getter and setter of its setting, in the same
  // order as the rows, so one index serves both.
  const auto& toggles = inbox::LumraSettingsView::toggles();
  ASSERT_EQ(rows.size(), 4u);
  for (size_t i = 0; i < rows.size(); ++i) {
    // With a setting that starts false: the row shows off, the click stores true, and the setter
    // puts back false, which the row has to follow. Each setting ends as it began.
    const bool before = (appSettings.*toggles[i].get)();
    EXPECT_EQ(rows[i]->isChecked(), before) << toggles[i].label;
    rows[i]->toggle()->click();
    EXPECT_EQ((appSettings.*toggles[i].get)(), !before) << toggles[i].label;
    // A change made elsewhere shows at once.
    (appSettings.*toggles[i].set)(before);
    EXPECT_EQ(rows[i]->isChecked(), before) << toggles[i].label;
  }
  // Stored under the key the chat rows read.
  const bool shown = appSettings.showMessengerIconAlways();
  rows[3]->toggle()->click();
  // Reads the raw prefs, not the getter, so a renamed key fails here even if the switch and the
  // settings still agree. The second click restores the value.
  EXPECT_EQ(core::base(app).prefs->value("showMessengerIconAlways").toBool(), !shown);
  rows[3]->toggle()->click();
}

TEST_F(SettingsTest, TheAccountPhotoAtAnAddressShowsInitialsUntilFetchedThenComesFromTheCache) {
  // The hold comes before the sign-in and the opening of the settings, so the photo can't arrive
  // before the initials are checked.
  backend.holdPath("/pictures/ada.png");
  auto* settings = openSettings();
  // Null until the account box has an avatar. It is looked up each time because the settings are
  // closed and opened again below.
  auto avatar = [&] {
    auto* login = findWidget<inbox::LumraLoginWidget>(settings);
    return login ? login->avatar() : nullptr;
  };
  waitUntil([&] { return avatar() != nullptr; });
  EXPECT_EQ(avatar()->content(), core::ui::AvatarContent::initials);
  backend.releasePaths();
  waitUntil([&] { return avatar()->content() == core::ui::AvatarContent::image; });

  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Period, Qt::ControlModifier);
  waitUntil([&] { return shows(routes::kRootRoute, routes::kChatsRoute); });
  settings = openSettings();
  waitUntil([&] { return avatar() != nullptr; });
  // No wait for the image: a photo fetched again would show initials first.
  EXPECT_EQ(avatar()->content(), core::ui::AvatarContent::image) << "from the cache at once";
}

TEST_F(SettingsTest, TheAccountBoxRetriesAFailedProfileAndSignsOutToTheSignInPage) {
  // Set before openSettings(), so the first request for the profile already fails.
  backend.failPath("/users/me", 500);
  auto* settings = openSettings();
  waitUntil([&] { return buttonTexts(settings->pageContent()).contains("Retry"); });

  // The failure is lifted before the click, so the retry gets a proper answer.
  backend.clearFailures();
  for (auto* button : settings->pageContent()->findChildren<QAbstractButton*>())
    if (button->text() == "Retry" && button->isVisibleTo(settings)) button->click();
  waitUntil([&] {
    for (auto* label : settings->pageContent()->findChildren<QLabel*>())
      if (label->text() == "Ada Lovelace" && label->isVisibleTo(settings)) return true;
    return false;
  });
  EXPECT_FALSE(buttonTexts(settings->pageContent()).contains("Retry"));

  // QPointers, because signing out has to destroy the root page and the host of its scope, and not
  // merely hide them behind the sign-in page.
  QPointer<RootView> rootPage = findWidget<RootView>(app);
  QPointer<QWidget> scopeHost = &rootPage->scope();
  auto* logout = findWidget<core::LogoutButton>(settings);
  ASSERT_NE(logout, nullptr);
  logout->click();
  waitUntil([&] { return shows(routes::kAuthRoute); });
  EXPECT_FALSE(rootPage);
  EXPECT_FALSE(scopeHost);
  EXPECT_NE(findWidget<core::AuthView>(app), nullptr);
}

}  // namespace
}  // namespace lumra::app
