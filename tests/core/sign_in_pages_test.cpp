/*
 * Runs the sign-in, logout and start widgets against a real session and a fake backend, inside a
 * window that is actually shown. Tests replace `onOpen` to hold back the browser's answer, look at
 * the widgets while the work is pending, then answer and wait for the result. Outcomes are read
 * from three places: the widget's own state, the session's authentication status and the texts of
 * toasts in the window. The last part puts the sign-in page behind a guarded route and counts how
 * often the guard is asked.
 */
#include <QDir>
#include <QLabel>
#include <QNetworkReply>
#include <QTest>
#include <QVBoxLayout>

#include "core/routing/app_routes.h"
#include "core/routing/router.h"
#include "core/routing/router_outlet.h"
#include "core/start/auth_view.h"
#include "core/start/google_sign_in_button.h"
#include "core/start/google_sign_in_row.h"
#include "core/start/login_tutorial_view.h"
#include "core/start/logout_button.h"
#include "core/start/prompt_widget.h"
#include "core/start/start_view.h"
#include "core/ui/progress_indicator.h"
#include "core/ui/toast.h"
#include "session_fixture.h"

namespace lumra::testing {
namespace {

using core::AuthenticationStatus;
using core::StartViewStep;

// Widgets of exactly type T below `parent` (these classes carry no meta-object of their own).
template <typename T>
std::vector<T*> childrenOf(const QWidget* parent) {
  // findChildren() goes through all descendants, and dynamic_cast then selects by C++ type, which
  // needs no Q_OBJECT in T. Classes derived from T match as well.
  std::vector<T*> found;
  for (auto* child : parent->findChildren<QWidget*>())
    if (auto* typed = dynamic_cast<T*>(child)) found.push_back(typed);
  return found;
}

// The pages in a window, over the real session against the fake backend.
class SignInPagesTest : public SessionFixture {
 protected:
  // The session comes first, since the widgets need `app.auth`. The window is shown because
  // isVisible() is false for any child of a hidden window.
  void SetUp() override {
    SessionFixture::SetUp();
    window.resize(800, 600);
    window.show();
  }

  // Collects the label texts of all toasts that still exist under the window, whichever action
  // raised them.
  QStringList toastTexts() const {
    QStringList texts;
    for (auto* toast : window.findChildren<core::ui::Toast*>())
      for (auto* label : toast->findChildren<QLabel*>()) texts << label->text();
    return texts;
  }

  // The store can no longer be written: its file has become a folder.
  void breakTheStore() {
    // Call this after something has been stored, for example after signIn(): the removal is
    // asserted and fails if there is no file. The inner folder keeps the new one from being empty,
    // so it cannot simply be replaced by a file.
    const QString path = app.storage->filePath();
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QDir().mkpath(path + "/in-the-way"));
  }

  // Belongs to the derived class, so it is destroyed before the fixture's `app`. Widgets left in
  // it therefore go before the session they refer to.
  QWidget window;
};

TEST_F(SignInPagesTest, SignInRunsOnceAtATimeAndAFailureLeavesTheButtonUsable) {
  // The browser stays open until the test answers in the user's place.
  QList<QUrl> asked;
  // Records the address without answering it, which keeps the sign-in pending for as long as the
  // test wants.
  onOpen = [&](const QUrl& url) { asked << url; };
  auto* button = new core::GoogleSignInButton(*app.auth, &window);
  button->show();

  button->click();
  // The second click comes while the first sign-in is pending and must not open another browser
  // page; the size of `asked` is checked below.
  button->click();
  waitUntil([&] { return !asked.isEmpty(); });
  EXPECT_FALSE(button->isEnabled());
  EXPECT_EQ(button->text(), "Continue with Google");

  // Plays the user's refusal. The answer goes to the redirect address named in the request and
  // carries that request's state, so it is taken as the reply to this very attempt.
  browser.openUrl(loopback(asked.front(), "error=access_denied&state=" + stateOf(asked.front())));
  waitUntil([&] { return !button->busy(); });
  EXPECT_EQ(asked.size(), 1);
  EXPECT_TRUE(button->isEnabled());
  EXPECT_TRUE(toastTexts().contains(
      "Error while logging in with google: Google sign-in was refused: access_denied"));

  // Back to the default behaviour, where the browser completes the sign-in by itself.
  onOpen = [this](const QUrl& url) { browser.openUrl(url); };
  button->click();
  waitUntil([&] { return !button->busy(); });
  EXPECT_EQ(app.auth->authStatus().value(), AuthenticationStatus::authenticated);
  // This is still the toast of the refused attempt; the successful one adds none.
  EXPECT_EQ(window.findChildren<core::ui::Toast*>().size(), 1);
}

// The browser never says that the user closed it; giving up is the user's.
TEST_F(SignInPagesTest, GivingUpOnTheBrowserReenablesTheButtonAndRefusesItsLateRedirect) {
  QList<QUrl> asked;
  onOpen = [&](const QUrl& url) { asked << url; };
  auto* row = new core::GoogleSignInRow(*app.auth, &window);
  row->show();
  auto* button = row->button();
  core::ui::Button* cancel = nullptr;
  // The cancel button is found by its caption among the row's buttons.
  for (auto* child : childrenOf<core::ui::Button>(row))
    if (child->text() == "Cancel") cancel = child;
  ASSERT_NE(cancel, nullptr);
  EXPECT_FALSE(cancel->isVisible());

  // Sends mouse events to the widget, where click() would call the button directly.
  QTest::mouseClick(button, Qt::LeftButton);
  QTest::mouseClick(button, Qt::LeftButton);
  waitUntil([&] { return !asked.isEmpty(); });
  EXPECT_EQ(asked.size(), 1);
  ASSERT_TRUE(cancel->isVisible());
  QTest::mouseClick(cancel, Qt::LeftButton);
  waitUntil([&] { return !button->busy(); });
  EXPECT_TRUE(button->isEnabled());
  EXPECT_FALSE(cancel->isVisible());
  EXPECT_TRUE(
      toastTexts().contains("Error while logging in with google: Google sign-in was cancelled"))
      << toastTexts().join(" | ").toStdString();

  QTest::mouseClick(button, Qt::LeftButton);
  waitUntil([&] { return asked.size() == 2; });
  // Each attempt has its own state, so an answer meant for the first cannot pass for an answer to
  // the second.
  EXPECT_NE(stateOf(asked[1]), stateOf(asked[0]));
  // The first sign-in's redirect address no longer listens.
  QNetworkAccessManager network;
  // The caller owns the reply. It is declared after `network` and so is destroyed before it.
  std::unique_ptr<QNetworkReply> late(
      network.get(QNetworkRequest(loopback(asked[0], "code=late&state=" + stateOf(asked[0])))));
  waitUntil([&] { return late->isFinished(); });
  EXPECT_EQ(late->error(), QNetworkReply::ConnectionRefusedError);
  EXPECT_EQ(app.auth->authStatus().value(), AuthenticationStatus::unauthenticated);

  // The new one signs in.
  browser.openUrl(asked[1]);
  waitUntil([&] { return !button->busy(); });
  EXPECT_EQ(app.auth->authStatus().value(), AuthenticationStatus::authenticated);
}

TEST_F(SignInPagesTest, LogoutShowsProgressWhileBusyAndAFailureAsAToast) {
  // The healthy pass must come first, because breakTheStore() leaves the store unusable for the
  // rest of the test. Within a pass, signing in comes before the breaking, as it has to write the
  // store.
  for (const bool storeBroken : {false, true}) {
    SCOPED_TRACE(storeBroken);
    signIn();
    if (storeBroken) breakTheStore();
    auto* button = new core::LogoutButton(*app.auth, &window);
    button->show();
    // Kept for comparison: the caption disappears while the button is busy, but the button must
    // not shrink and shift the layout.
    const QSize idleSize = button->sizeHint();

    button->click();
    // Checked without running the event loop, so the busy state must be in place when click()
    // returns.
    EXPECT_TRUE(button->busy());
    EXPECT_TRUE(button->text().isEmpty());
    EXPECT_TRUE(button->findChild<core::ui::ProgressIndicator*>()->isVisible());
    EXPECT_TRUE(button->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(button->sizeHint(), idleSize);

    waitUntil([&] { return !button->busy(); });
    EXPECT_EQ(button->text(), "Logout Lumra");
    EXPECT_FALSE(button->findChild<core::ui::ProgressIndicator*>()->isVisible());
    EXPECT_FALSE(button->testAttribute(Qt::WA_TransparentForMouseEvents));
    // A logout that cannot update the store leaves the user signed in.
    EXPECT_EQ(app.auth->authStatus().value(), storeBroken ? AuthenticationStatus::authenticated
                                                          : AuthenticationStatus::unauthenticated);
    const QStringList toasts = toastTexts();
    // A toast is expected exactly when the store is broken. Being an ASSERT, it also keeps front()
    // below from running on an empty list.
    ASSERT_EQ(toasts.isEmpty(), !storeBroken);
    if (storeBroken) {
      EXPECT_TRUE(toasts.front().startsWith(
          "Error while logging out: Cannot write the secure storage file"));
    }
    // Removes the button from the window before the next pass adds its own.
    delete button;
  }
}

TEST_F(SignInPagesTest, ASignedInUserSeesTheShortcutSheetFromTheFirstFrame) {
  signIn();
  core::StartView view(*app.auth);
  // The view was neither shown nor given time to process events, so the right step must be chosen
  // in its constructor.
  EXPECT_EQ(view.step(), StartViewStep::shortcutsCheatsheet);
  EXPECT_TRUE(childrenOf<core::LoginTutorialView>(&view).empty());
  EXPECT_EQ(childrenOf<core::ShortcutsCheatsheetView>(&view).size(), 1u);
}

TEST_F(SignInPagesTest, TheSignInPromptGivesWayToTheSheetForGood) {
  struct Case {
    const char* name;
    // Brings the view past the prompt, either through its own button or by a change of the
    // session's status.
    std::function<void(core::StartView&)> moveOn;
  };
  const Case cases[] = {
      {"Skip",
       [](core::StartView& view) {
         for (auto* button : childrenOf<core::ui::Button>(&view))
           if (button->text() == "Skip") button->click();
       }},
      {"SignIn", [this](core::StartView&) { signIn(); }},
  };
  // Each pass needs a signed-out session to start at the login step; the logout at the end of the
  // body provides it for the next one.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    core::StartView view(*app.auth, &window);
    view.show();
    ASSERT_EQ(view.step(), StartViewStep::login);
    ASSERT_EQ(childrenOf<core::LoginTutorialView>(&view).size(), 1u);

    c.moveOn(view);
    EXPECT_EQ(view.step(), StartViewStep::shortcutsCheatsheet);
    // A widget released with deleteLater() lives until its deferred-delete event is handled.
    // Handling those events now lets the next check see whether the prompt is really gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(childrenOf<core::LoginTutorialView>(&view).empty());
    EXPECT_EQ(childrenOf<core::ShortcutsCheatsheetView>(&view).size(), 1u);

    // Whatever the status does next, the prompt does not come back.
    signIn();
    await(app.auth->logout());
    EXPECT_EQ(view.step(), StartViewStep::shortcutsCheatsheet);
    EXPECT_TRUE(childrenOf<core::LoginTutorialView>(&view).empty());
  }
}

// A guarded home with the chats page below it, and the sign-in page, as the app routes them.
class AuthViewTest : public SignInPagesTest {
 protected:
  AuthViewTest() : router([this] { return table(); }, &window) {}

  // Two top-level routes: the guarded root, which holds the chats as its child, and the sign-in
  // page, where the guard sends users who are not signed in.
  std::vector<core::routing::Route> table() {
    using core::routing::Route;
    Route root{.name = core::routing::kRootRoute,
               .page = [](QWidget* parent, const std::any&) -> QWidget* {
                 // The root page is just a frame; its outlet is the place where the child route's
                 // page appears.
                 auto* page = new QWidget(parent);
                 (new QVBoxLayout(page))->addWidget(new core::routing::RouterOutlet(page));
                 return page;
               }};
    root.guard = core::routing::RouteGuard{[this] {
                                             ++guardChecks;
                                             return app.auth->authStatus().value() ==
                                                    AuthenticationStatus::authenticated;
                                           },
                                           core::routing::kAuthRoute};
    root.children = {Route{.name = core::routing::kChatsRoute,
                           .page = [](QWidget* parent, const std::any&) -> QWidget* {
                             return new QLabel("chats", parent);
                           }}};
    return {root, Route{.name = core::routing::kAuthRoute,
                        .page = [this](QWidget* parent, const std::any&) -> QWidget* {
                          return new core::AuthView(*app.auth, parent);
                        }}};
  }

  // Counts how often the guard runs, which shows how often the root was asked for. Declared before
  // the router, so it is initialised before the router receives the route table's callback.
  int guardChecks = 0;
  core::routing::Router router;
};

TEST_F(AuthViewTest, AsksForTheChatsAtFirstShowAndWhenTheStatusChanges) {
  router.start();
  ASSERT_EQ(router.currentTop(), core::routing::kAuthRoute);
  // The first check came from start() and sent the user here. The second comes from the sign-in
  // page asking for the chats when first shown; the user is still signed out, so the page stays.
  waitUntil([&] { return guardChecks == 2; });
  EXPECT_EQ(router.currentTop(), core::routing::kAuthRoute);

  // Signing in on the page itself: the status change takes the user to the chats.
  auto* page = router.currentWidget();
  auto buttons = childrenOf<core::GoogleSignInButton>(page);
  ASSERT_EQ(buttons.size(), 1u);
  buttons.front()->click();
  waitUntil([&] { return router.currentTop() == core::routing::kRootRoute; });
  EXPECT_EQ(router.currentChild(), core::routing::kChatsRoute);
  // One check at the start, one at first show and one after the status change make three; more
  // would mean repeated navigation.
  EXPECT_EQ(guardChecks, 3);
}

}  // namespace
}  // namespace lumra::testing
