/*
 * Checks that an asynchronous action tied to a button runs once at a time, reports failures as
 * toasts and copes with the button's removal. A fake login stays suspended until the test sets its
 * notifier, which gives the test control over the moment between start and end.
 */
#include "core/start/busy_action.h"

#include <gtest/gtest.h>

#include <QLabel>

#include "core/errors.h"
#include "core/ui/button.h"
#include "core/ui/toast.h"
#include "core/wait_for_value.h"
#include "support/test_support.h"

namespace lumra::core {
namespace {

using namespace std::chrono_literals;
using testing::waitUntil;

// A sign-in that waits until the test settles it, then fails or succeeds.
struct PendingLogin {
  int started = 0;
  bool fails = false;
  ValueNotifier<bool> settled{false};

  // The coroutine keeps only the pointer, so the login must outlive it. The failure flag is read
  // after the wait and may therefore be set until then.
  static QCoro::Task<> run(PendingLogin* login) {
    ++login->started;
    co_await waitForValue(login->settled, true);
    if (login->fails) throw StateError("browser closed");
  }
};

class BusyActionTest : public ::testing::Test {
 protected:
  BusyActionTest() {
    window.resize(600, 400);
    window.show();
  }
  QStringList toastTexts() {
    QStringList texts;
    for (auto* toast : window.findChildren<ui::Toast*>(QString(), Qt::FindDirectChildrenOnly))
      for (auto* label : toast->findChildren<QLabel*>()) texts << label->text();
    return texts;
  }

  QWidget window;
  PendingLogin login;
};

TEST_F(BusyActionTest, OnePressAtATimeAndFailuresBecomeToasts) {
  // Success comes first because both rounds share the window: a toast left over from a failing
  // round would spoil the check that success shows none.
  for (const bool fails : {false, true}) {
    SCOPED_TRACE(fails);
    // Each round needs a fresh login, since a settled notifier stays true and the next run would
    // not wait at all.
    PendingLogin login;
    login.fails = fails;
    auto* button = new ui::Button("Continue with Google", ui::ButtonVariant::primary, &window);
    BusyAction action(
        button, [&login] { return PendingLogin::run(&login); },
        "Error while logging in with google: ", [button](bool busy) { button->setEnabled(!busy); });
    action.start();
    // The second press falls into the pending first run and must not start another, so the count
    // stays at 1.
    action.start();
    EXPECT_EQ(login.started, 1);
    EXPECT_FALSE(button->isEnabled());

    login.settled.set(true);
    waitUntil([&] { return !action.busy(); });
    EXPECT_TRUE(button->isEnabled());
    EXPECT_EQ(toastTexts().contains("Error while logging in with google: browser closed"), fails);
    delete button;
  }
}

TEST_F(BusyActionTest, AButtonGoneMeanwhileIsLeftAlone) {
  login.fails = true;
  auto* button = new ui::Button("Logout Lumra", ui::ButtonVariant::secondary, &window);
  auto action = std::make_unique<BusyAction>(
      button, [this] { return PendingLogin::run(&login); },
      "Error while logging out: ", [](bool) {});
  action->start();
  // Button and action go while the login is still suspended; it fails only afterwards, when there
  // is nothing left to update.
  delete button;
  action.reset();
  login.settled.set(true);
  // Gives a late continuation time to run, so that a wrongly shown toast would be there to find.
  testing::pumpEvents(20ms);
  EXPECT_TRUE(toastTexts().isEmpty());
}

}  // namespace
}  // namespace lumra::core
