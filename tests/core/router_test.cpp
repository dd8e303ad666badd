#include "core/routing/router.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QVBoxLayout>

#include "core/errors.h"
#include "core/routing/router_outlet.h"
#include "support/test_support.h"

namespace lumra::core::routing {
namespace {

// A signed-in flag, a guarded home with a page and a dialog child, and an open sign-in page.
class RouterTest : public ::testing::Test {
 protected:
  RouterTest() : router([this] { return table(); }) {}

  std::vector<Route> table() {
    ++tableReads;
    auto label = [this](const QString& text) {
      return [this, text](QWidget* parent, const std::any& args) -> QWidget* {
        ++built[text];
        auto* page = new QLabel(text, parent);
        if (auto* value = std::any_cast<QString>(&args)) page->setText(text + ":" + *value);
        return page;
      };
    };
    Route home{.name = "Home", .page = [this](QWidget* parent, const std::any&) -> QWidget* {
                 ++built["Home"];
                 auto* page = new QWidget(parent);
                 new QVBoxLayout(page);
                 // The outlet need not be the page's first child.
                 page->layout()->addWidget(new QLabel("header", page));
                 page->layout()->addWidget(new RouterOutlet(page));
                 return page;
               }};
    home.guard = RouteGuard{[this] { return signedIn; }, "SignIn"};
    home.children = {
        Route{.name = "List", .page = label("List")},
        Route{
            .name = "Dialog", .path = "dialog", .page = label("Dialog"), .fullscreenDialog = true},
        Route{.name = "Missing", .path = "missing", .fullscreenDialog = true}};
    return {home, Route{.name = "SignIn", .page = label("SignIn")}};
  }

  RouterOutlet* outlet() { return router.currentWidget()->findChild<RouterOutlet*>(); }
  QString dialogText() {
    auto* dialog = qobject_cast<QLabel*>(outlet()->dialog());
    return dialog ? dialog->text() : QString();
  }

  bool signedIn = false;
  int tableReads = 0;
  std::map<QString, int> built;
  Router router;
};

TEST_F(RouterTest, TheGuardRedirectsAndKeepsTheNavigationPending) {
  router.start();
  EXPECT_EQ(router.currentTop(), "SignIn");
  EXPECT_TRUE(router.hasPending());
  EXPECT_EQ(built["Home"], 0);

  // The sign-in page asks again on every status change; only a signed-in user passes.
  router.navigate("List");
  EXPECT_EQ(router.currentTop(), "SignIn");
  EXPECT_EQ(built["SignIn"], 1);

  signedIn = true;
  router.navigateLater("List");
  EXPECT_EQ(router.currentTop(), "SignIn");
  testing::waitUntil([&] { return router.currentTop() == "Home"; });
  EXPECT_EQ(router.currentChild(), "List");
  EXPECT_FALSE(router.hasPending());
  EXPECT_EQ(router.count(), 1);  // the redirect's page is gone
  EXPECT_GT(tableReads, 1);      // guards are made anew from the table
}

TEST_F(RouterTest, DialogsCoverTheCurrentPageWithoutReplacingIt) {
  QStringList shown;
  router.addNavigationObserver([&](const QString& name) { shown << name; });
  signedIn = true;
  router.start();
  auto* list = outlet()->page();
  router.navigate("Dialog", QString("first"));
  EXPECT_EQ(router.currentChild(), "Dialog");
  EXPECT_EQ(outlet()->page(), list);
  EXPECT_EQ(dialogText(), "Dialog:first");

  router.navigate("Dialog");
  EXPECT_EQ(dialogText(), "Dialog");
  EXPECT_EQ(built["Dialog"], 2);

  router.navigate("List");
  EXPECT_EQ(outlet()->dialog(), nullptr);
  EXPECT_EQ(outlet()->page(), list);
  EXPECT_EQ(built["List"], 1);
  // Closing the dialog uncovers the page; only what was built is a new screen.
  EXPECT_EQ(shown, (QStringList{"Home", "List", "Dialog", "Dialog"}));
}

TEST_F(RouterTest, LeavingTheTopLevelPageDestroysItAndItsDialog) {
  signedIn = true;
  router.navigate("Dialog");  // a dialog straight away also builds its parent's first page
  QPointer<QWidget> dialog = outlet()->dialog();
  QPointer<QWidget> page = outlet()->page();
  ASSERT_TRUE(dialog && page);
  router.navigate("SignIn");
  EXPECT_TRUE(!dialog && !page);
  EXPECT_EQ(router.currentTop(), "SignIn");
  EXPECT_EQ(router.count(), 1);
}

TEST_F(RouterTest, UnknownRoutesAndPagesFail) {
  signedIn = true;
  router.start();
  EXPECT_THROW(router.navigate("Nowhere"), NotFoundError);
  EXPECT_THROW(router.navigate("Missing"), UnimplementedError);
  QWidget stranger;
  EXPECT_THROW(Router::of(&stranger), NotFoundError);
  EXPECT_EQ(&Router::of(outlet()->page()), &router);
}

}  // namespace
}  // namespace lumra::core::routing
