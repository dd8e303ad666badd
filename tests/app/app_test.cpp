#include "app/app.h"

#include <gtest/gtest.h>

#include <QTest>

#include "app/root_view.h"
#include "core/routing/app_routes.h"
#include "core/routing/router_outlet.h"
#include "core/scope/base_dependency.h"
#include "core/scope/dependency_widget.h"
#include "core/scope/global_dependency.h"
#include "core/start/auth_view.h"
#include "core/start/google_sign_in_button.h"
#include "support/app_scopes.h"
#include "support/test_support.h"
#include "testing/fake_backend/fake_backend.h"
#include "testing/fake_chat_module/fake_chat_module.h"

namespace lumra::app {
namespace {

using namespace std::chrono_literals;
using core::MessengerId;
using testing::waitUntil;
namespace routes = core::routing;

template <typename T>
T* findWidget(QWidget* parent) {
  for (auto* child : parent->findChildren<QWidget*>())
    if (auto* typed = dynamic_cast<T*>(child)) return typed;
  return nullptr;
}

// The whole app below its window against the fake backend, with fake messenger modules.
class AppTest : public ::testing::Test {
 protected:
  AppTest() {
    const auto url = QByteArray::fromStdString(backend.baseUrl());
    scopes.writeEnv("SECURE_STORAGE_PASSWORD=dev\nAPI_URL=" + url + "\nGOOGLE_OAUTH_URL=" + url +
                    "\n");
  }
  ~AppTest() override { window.reset(); }

  void start() {
    window = std::make_unique<core::AsyncDependencyWidget<core::BaseDependency>>(
        [this] { return scopes.makeBase(); },
        [this](QWidget* parent) {
          return new core::AsyncDependencyWidget<core::GlobalDependency>(
              [] { return std::make_unique<core::GlobalDependency>(); },
              [this](QWidget* parent) { return app = new App(modules(), chrome, parent); },
              parent);
        });
    window->resize(1200, 800);
    window->show();
    // Key derivation of the encrypted store is deliberately slow.
    waitUntil([&] { return app != nullptr; }, 60s);
  }

  RootDependency::ModulesFactory modules() {
    return [this](RootDependency&) {
      ++modulesBuilt;
      RootDependency::Modules built;
      for (const auto messenger :
           {MessengerId::imessage, MessengerId::whatsapp, MessengerId::telegram})
        built.push_back(std::make_unique<testing::FakeChatModule>(messenger));
      return built;
    };
  }

  core::AuthRepository& auth() { return *core::global(app).authRepository; }
  bool shows(const char* top, const char* child = "") {
    return app->router().currentTop() == top && app->router().currentChild() == child;
  }

  testing::FakeBackend backend;
  platform::RecordedWindowChrome chrome;
  testing::AppScopes scopes;
  std::unique_ptr<core::AsyncDependencyWidget<core::BaseDependency>> window;
  App* app = nullptr;
  int modulesBuilt = 0;
};

TEST_F(AppTest, SignsInThroughGoogleAndReturnsToSignInOnSignOut) {
  start();
  EXPECT_TRUE(shows(routes::kAuthRoute));
  ASSERT_NE(findWidget<core::AuthView>(app), nullptr);
  testing::pumpEvents(50ms);
  // Signed out, the root page and its scope are never built.
  EXPECT_EQ(findWidget<RootView>(app), nullptr);
  EXPECT_EQ(modulesBuilt, 0);

  auto* signIn = findWidget<core::GoogleSignInButton>(app);
  ASSERT_NE(signIn, nullptr);
  signIn->click();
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
  window.reset();
  app = nullptr;

  start();
  EXPECT_TRUE(shows(routes::kRootRoute, routes::kChatsRoute));
  EXPECT_EQ(findWidget<core::AuthView>(app), nullptr);
}

TEST_F(AppTest, CommandShiftETogglesTheLogKeepingThePageAndItsScope) {
  start();
  testing::await(auth().loginWithGoogle(), 30s);
  waitUntil([&] { return shows(routes::kRootRoute, routes::kChatsRoute); });
  auto* root = findWidget<RootView>(app);
  auto& scope = app::root(&root->scope());
  QPointer<QWidget> page = findWidget<routes::RouterOutlet>(root)->page();
  ASSERT_TRUE(page);

  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  QTest::keyClick(window.get(), Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
  ASSERT_NE(root->realtimeLog(), nullptr);
  EXPECT_TRUE(root->realtimeLog()->isVisible());
  EXPECT_TRUE(root->realtimeLog()->hasFocus());
  EXPECT_FALSE(page->isVisible());

  QTest::keyClick(window.get(), Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(root->realtimeLog(), nullptr);
  EXPECT_TRUE(page && page->isVisible());
  EXPECT_EQ(&app::root(&root->scope()), &scope);
  EXPECT_EQ(modulesBuilt, 1);
}

}  // namespace
}  // namespace lumra::app
