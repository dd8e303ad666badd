/*
 * Drives the sign-in widgets with a scripted fake TDLib and checks what they show by reading the
 * texts of their labels and buttons. A script is a run of JSON lines that pair a request with its
 * answer and, where needed, with updates to emit, so the authorization state moves on as the
 * engine sends requests. A test first makes the module or starts the engine, then builds a view on
 * the fixture's aggregator. Widgets follow the state through the event loop, so tests wait for a
 * text or child to appear before they check the rest.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QProgressBar>

#include "core/analytics/analytics_repository.h"
#include "core/ui/button.h"
#include "core/ui/qr_code_view.h"
#include "telegram/engine/accounts/current_account.h"
#include "telegram/engine/accounts/tdlib_user_manager.h"
#include "telegram/module/sign_in/telegram_login_view.h"
#include "telegram/module/sign_in/telegram_safe_login_view.h"
#include "telegram_test_support.h"
#include "tg_module_fixture.h"

namespace lumra::telegram {
namespace {

using nlohmann::json;
using testing::await;
using testing::FakeTdjson;
using testing::waitUntil;

// Walks the whole subtree, hidden labels included, and reads it afresh on each call, so it can be
// polled while the view rebuilds itself.
QStringList labelsOf(const QWidget* view) {
  QStringList texts;
  for (const auto* label : view->findChildren<QLabel*>()) texts << label->text();
  return texts;
}

QStringList buttonsOf(const QWidget* view) {
  QStringList texts;
  for (const auto* button : view->findChildren<core::ui::Button*>()) texts << button->text();
  return texts;
}

// Looks through the widgets of the whole application, so a toast need not be a child of the view.
// The label's window must be visible, so a matching label in a window that is not shown does not
// count.
bool toastShows(const QString& text) {
  for (const auto* widget : QApplication::allWidgets()) {
    const auto* label = qobject_cast<const QLabel*>(widget);
    if (label && label->text() == text && label->window() && label->window()->isVisible())
      return true;
  }
  return false;
}

// Leads a sign-in straight to the password step. The parameters bring the wait for a phone number,
// and the request for a QR code brings the wait for a password with no QR state between. `repeat`
// lets the same lines serve later requests, and the inner braces around the updates make `emit` an
// array.
std::string script(const std::string& passwordHint) {
  const json asked = {{"@type", "updateAuthorizationState"},
                      {"authorization_state", {{"@type", "authorizationStateWaitPhoneNumber"}}}};
  const json password = {
      {"@type", "updateAuthorizationState"},
      {"authorization_state",
       {{"@type", "authorizationStateWaitPassword"}, {"password_hint", passwordHint}}}};
  return json{{"on", {{"@type", "setTdlibParameters"}}},
              {"answer", {{"@type", "ok"}}},
              {"emit", {asked}},
              {"repeat", true}}
             .dump() +
         "\n" +
         json{{"on", {{"@type", "requestQrCodeAuthentication"}}},
              {"answer", {{"@type", "ok"}}},
              {"emit", {password}},
              {"repeat", true}}
             .dump() +
         "\n";
}

class SignInViewTest : public testing::TgModuleTest {
 protected:
  // Shown, so that its toasts have a window.
  std::unique_ptr<TelegramSafeLoginView> view(bool showLogoutButton) {
    // Reads `aggregator`, so `start` or `makeModule` must have run before.
    auto shown = std::make_unique<TelegramSafeLoginView>(*aggregator, analytics, showLogoutButton);
    shown->show();
    return shown;
  }
  // Declared ahead of `analytics`, which takes a reference to it while the members are built in
  // order.
  QNetworkAccessManager network;
  core::AnalyticsRepository analytics{logger, network, QUrl()};
};

// The engine is not started; status and progress are set by hand, so the view stays in this phase.
// A progress of 0.5 puts the bar at half its maximum, and no login view exists yet.
TEST_F(SignInViewTest, TheStartShowsItsProgress) {
  makeModule(testing::fakeTdjsonPath());
  module->status().set(core::ChatModuleStatus::initing);
  module->initProgress().set(0.5);
  const auto shown = view(true);
  EXPECT_TRUE(labelsOf(shown.get()).contains("Downloading required components..."));
  ASSERT_TRUE(shown->progressBar());
  EXPECT_EQ(shown->progressBar()->width(), 200);
  EXPECT_EQ(shown->progressBar()->value(), shown->progressBar()->maximum() / 2);
  EXPECT_EQ(shown->loginView(), nullptr);
}

TEST_F(SignInViewTest, WithoutAnAccountTheViewAsksForARestartAndAFailedLogOutIsShown) {
  makeModule(testing::fakeTdjsonPath());
  TelegramLoginView view(*aggregator, analytics, true);
  view.show();
  EXPECT_EQ(labelsOf(&view), QStringList{"Plase, restart the app to continue"});
  // Without a started engine the log-out cannot store its settings.
  await(view.wm().logout());
  EXPECT_TRUE(toastShows("Error while logging out Telegram"));
}

TEST_F(SignInViewTest, TheQrCodeFollowsTheRequest) {
  // The QR code comes a while after it was asked for.
  const json asked = {
      {"on", {{"@type", "setTdlibParameters"}}},
      {"answer", {{"@type", "ok"}}},
      {"emit",
       {{{"@type", "updateAuthorizationState"},
         {"authorization_state", {{"@type", "authorizationStateWaitPhoneNumber"}}}}}}};
  // The 400 ms delay keeps the view in its "Requesting QR..." phase long enough for the first wait
  // below to see it.
  const json qr = {{"on", {{"@type", "requestQrCodeAuthentication"}}},
                   {"answer", {{"@type", "ok"}}},
                   {"emit",
                    {{{"@type", "updateAuthorizationState"},
                      {"authorization_state",
                       {{"@type", "authorizationStateWaitOtherDeviceConfirmation"},
                        {"link", "tg://login?token=c2NyaXB0ZWQtbG9naW4"}}}}}},
                   {"delay_ms", 400}};
  start({"common"}, asked.dump() + "\n" + qr.dump() + "\n");
  const auto shown = view(true);
  waitUntil([&] { return labelsOf(shown.get()).contains("Requesting QR..."); });
  waitUntil([&] { return !shown->findChildren<core::ui::QrCodeView*>().isEmpty(); });
  const auto* qrView = shown->findChildren<core::ui::QrCodeView*>().front();
  EXPECT_EQ(qrView->text(), "tg://login?token=c2NyaXB0ZWQtbG9naW4");
  EXPECT_EQ(qrView->size(), QSize(322, 322));
  // The text alone would not show that it could be encoded; a non-null module image does.
  EXPECT_FALSE(qrView->modules().isNull());
}

TEST_F(SignInViewTest, ThePasswordPlaceholderNamesTheHintAndAWrongPasswordStays) {
  for (const std::string hint : {"my hint", ""}) {
    SCOPED_TRACE(hint);
    // Called by hand so that the second round starts from nothing. It also runs before the first
    // start, and gtest calls it once more at the end, so the fixture's TearDown must bear repeated
    // calls and a module not yet made.
    TearDown();
    start({"common"},
          script(hint) +
              json{{"on", {{"@type", "checkAuthenticationPassword"}}},
                   {"answer",
                    {{"@type", "error"}, {"code", 400}, {"message", "PASSWORD_HASH_INVALID"}}},
                   {"repeat", true}}
                  .dump() +
              "\n");
    const auto shown = view(true);
    QLineEdit* field = nullptr;
    waitUntil([&] {
      field = shown->findChild<QLineEdit*>("telegram-login-password-field");
      return field != nullptr;
    });
    // An empty hint drops the brackets as well, instead of leaving "()" behind.
    EXPECT_EQ(field->placeholderText(),
              hint.empty() ? "Your Telegram password" : "Your Telegram password (my hint)");
    auto* submit = shown->findChildren<core::ui::Button*>().front();
    // Submitting is possible only with some text in the field; setting the text is enough to
    // enable the button.
    EXPECT_FALSE(submit->isEnabled());
    field->setText("hunter3");
    EXPECT_TRUE(submit->isEnabled());
    // Awaiting the view model's own handler means that the refusal has been handled before the
    // toast is looked for.
    await(shown->loginView()->wm().onPasswordSubmitted());
    EXPECT_TRUE(toastShows("Invalid password"));
    // The field is looked up again, as the view may have been rebuilt and `field` may no longer
    // point to a living widget.
    EXPECT_EQ(shown->findChild<QLineEdit*>("telegram-login-password-field")->text(), "hunter3");
  }
}

TEST_F(SignInViewTest, TheAccountRowNamesTheUserAndOffersLogoutOnlyInTheSettings) {
  const json me = {{"@type", "user"},
                   {"id", 1},
                   {"first_name", "Ann"},
                   {"last_name", "Lee"},
                   {"usernames", {{"active_usernames", {"a", "b"}}}}};
  // `getMe` answers 200 ms late, which leaves time to check the row while the user is still
  // unknown.
  start({"common", "signed_in"},
        json{{"on", {{"@type", "getMe"}}}, {"answer", me}, {"delay_ms", 200}, {"repeat", true}}
                .dump() +
            "\n");
  waitUntil([&] { return module->status().value() == core::ChatModuleStatus::ready; });
  const auto settings = view(true);
  const auto quickSetup = view(false);
  // Before the user has loaded both rows offer "Logout".
  EXPECT_EQ(buttonsOf(quickSetup.get()), QStringList{"Logout"});
  // Both active usernames are shown, each with its own "@" and parted by a space.
  waitUntil([&] { return labelsOf(quickSetup.get()).contains("@a @b"); });
  EXPECT_TRUE(labelsOf(quickSetup.get()).contains("Ann Lee"));
  // Once the user is known, the row built with `false` drops its button, while the one built with
  // `true` keeps it.
  EXPECT_TRUE(buttonsOf(quickSetup.get()).isEmpty());
  waitUntil([&] { return labelsOf(settings.get()).contains("@a @b"); });
  EXPECT_EQ(buttonsOf(settings.get()), QStringList{"Logout"});
}

}  // namespace
}  // namespace lumra::telegram
