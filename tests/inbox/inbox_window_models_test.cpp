/*
 * Tests three models of the inbox window separately: the onboarding sequence, the placing of the
 * window buttons around full screen, and the mute toggle of a chat. Callbacks and fakes record
 * what a model asks for, and the tests compare those records. Only the onboarding tests have a
 * fixture; its preferences outlive the model, which is how a restart is played through.
 */
#include <gtest/gtest.h>

#include <QSettings>

#include "core/fire_and_forget.h"
#include "inbox/chats/chat_notifications_wm.h"
#include "inbox/chats/onboarding_wm.h"
#include "inbox/chats/window_listener_wm.h"
#include "support/test_support.h"
#include "testing/fake_chat_module/fake_chat_module.h"
#include "testing/feature_fakes/feature_fakes.h"

namespace lumra::inbox {
namespace {

using core::OnboardingStep;
using testing::waitUntil;

class OnboardingWmTest : public ::testing::Test {
 protected:
  // The page's sequence over these preferences; the hint shown last stays open until closed.
  std::unique_ptr<OnboardingWm> start() {
    auto wm = std::make_unique<OnboardingWm>(
        repository,
        [this]() -> QCoro::Task<> {
          ++quickSetupsOpened;
          // This coroutine finishes at once, like a quick setup closed without delay, so the
          // sequence can go on to the first hint.
          return []() -> QCoro::Task<> { co_return; }();
        },
        [this](OnboardingStep step, OnboardingWm::Hint hint, std::function<void()> onClosed) {
          shown.push_back(step);
          titles.push_back(hint.title);
          closeShown = std::move(onClosed);
        });
    // Not awaited, so that a test can look at a hint while it is still open.
    core::fireAndForget(wm->checkNextStep(), "test");
    return wm;
  }

  testing::TempDir dir;
  QSettings preferences{dir.file("preferences.ini"), QSettings::IniFormat};
  core::OnboardingRepository repository{preferences};
  int quickSetupsOpened = 0;
  std::vector<OnboardingStep> shown;
  QStringList titles;
  std::function<void()> closeShown;
};

TEST_F(OnboardingWmTest, QuickSetupFirstThenOneHintAtATimeResumingAfterARestart) {
  auto wm = start();
  waitUntil([&] { return !shown.empty(); });
  EXPECT_EQ(quickSetupsOpened, 1);
  EXPECT_TRUE(repository.isCompleted(OnboardingStep::quickSetup));
  EXPECT_EQ(shown, std::vector{OnboardingStep::welcome});
  EXPECT_EQ(titles.front(), "Welcome to Lumra!");

  closeShown();  // "Skip"
  waitUntil([&] { return shown.size() == 2; });
  EXPECT_EQ(shown.back(), OnboardingStep::commandBar);
  EXPECT_TRUE(repository.isCompleted(OnboardingStep::welcome));
  closeShown();  // timed out
  waitUntil([&] { return shown.size() == 3; });
  // The third hint is open but was not closed. Only closing completes a hint's step, so the next
  // model has to begin with this one again.
  wm.reset();

  // A restart resumes at the first step not completed: the side bar hint.
  shown.clear();
  wm = start();
  waitUntil([&] { return !shown.empty(); });
  EXPECT_EQ(shown, std::vector{OnboardingStep::sideBar});
  EXPECT_EQ(quickSetupsOpened, 1);

  for (const auto step : {OnboardingStep::sideBar, OnboardingStep::reminder,
                          OnboardingStep::sendLater})
    repository.setCompleted(step);
  shown.clear();
  wm = start();
  // There is no event to wait for when nothing should happen, so the loop simply runs for a while.
  testing::pumpEvents(std::chrono::milliseconds(20));
  EXPECT_TRUE(shown.empty()) << "after the last step nothing more";
}

TEST(WindowListenerWmTest, FullScreenMovesTheWindowButtonsAndLeavingMovesThemBack) {
  platform::RecordedWindowChrome chrome;
  WindowListenerWm wm(chrome);
  QWidget window;
  window.show();
  wm.initWindowListener(&window);
  using Call = platform::RecordedWindowChrome::Call;

  window.showFullScreen();
  waitUntil([&] { return wm.fullScreen().value(); });
  // The buttons stay 20 px apart in both layouts; leaving full screen shifts each of them by 13 px
  // across and 16 px down, as from (7, 7) to (20, 23).
  EXPECT_EQ(chrome.calls(), (std::vector<Call>{{"move close", {7, 7}},
                                              {"move minimise", {27, 7}},
                                              {"move zoom", {47, 7}}}));
  window.showNormal();
  waitUntil([&] { return !wm.fullScreen().value(); });
  // The record keeps growing: entries 0 to 2 belong to entering full screen, so the comparison
  // starts at the fourth.
  EXPECT_EQ(std::vector<Call>(chrome.calls().begin() + 3, chrome.calls().end()),
            (std::vector<Call>{{"move close", {20, 23}},
                               {"move minimise", {40, 23}},
                               {"move zoom", {60, 23}}}));
  wm.disposeWindowListener();
  window.showFullScreen();
  testing::pumpEvents(std::chrono::milliseconds(20));
  // Three moves in and three moves out make 6; a listener still at work would have added more.
  EXPECT_EQ(chrome.calls().size(), 6u) << "no longer listening";
}

TEST(ChatNotificationsWmTest, MuteFlipsAndUnmuteClearsAnEndDate) {
  lumra::testing::FakeChatModule module(core::MessengerId::telegram);
  lumra::testing::FakeNotificationFilter filter;
  ChatNotificationsWm wm(&filter);
  const QDateTime tomorrow = QDateTime::currentDateTime().addDays(1);
  struct Case {
    const char* name;
    std::optional<core::DialogNotificationSettings> settings;
    bool mutedAfter;
  };
  auto dialog = module.makeDialog("anna", "Anna");
  // The last case shows why flipping the flag is not enough: its flag is already false and only
  // the end date mutes the chat, so a plain flip would give true. The toggle has to leave the flag
  // false and drop the date.
  const std::vector<Case> cases{
      {"never muted", std::nullopt, true},
      {"muted for good", core::DialogNotificationSettings{dialog->id(), true, {}}, false},
      {"muted until tomorrow", core::DialogNotificationSettings{dialog->id(), false, tomorrow},
       false},
  };
  for (const auto& [name, settings, mutedAfter] : cases) {
    // The toggle receives only the dialog, so its current settings must be in the module
    // beforehand; the first case needs there to be none.
    if (settings) {
      module.notificationSettings().addById(dialog->id(), *settings);
    } else {
      module.notificationSettings().deleteAll();
    }
    testing::await(wm.toggleNotificationSettings(*dialog));
    // `back` on an empty list is undefined, so the test stops here if the toggle sent nothing.
    ASSERT_FALSE(filter.updates.empty());
    EXPECT_EQ(filter.updates.back(),
              (core::DialogNotificationSettings{dialog->id(), mutedAfter, std::nullopt}))
        << name;
  }
}

}  // namespace
}  // namespace lumra::inbox
