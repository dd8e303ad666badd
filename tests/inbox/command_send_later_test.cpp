/*
 * Runs the send-later commands parameter by parameter and checks the events and chat views they
 * lead to. In the tests built on sendLater(), the completed command sends a FocusChat and an
 * EnableSendLaterMessageMode event, and handOff, listening on the same appEvents, passes the mode
 * to the view of the matching chat. Those events arrive through the event loop, so the tests wait
 * for them before they read the record or register a late view. The last test builds its command
 * by hand and needs no events.
 */
#include <QCoroTimer>

#include "command_fixture.h"
#include "core/events/send_later_mode_hand_off.h"
#include "inbox/command_bar/commands/send_later_commands.h"

namespace lumra::inbox::test {
namespace {

class SendLaterTest : public CommandFixture {
 protected:
  SendLaterTest() { startModules(); }

  // Runs "Send Later" on the focused `dialog` with the date and the menu's default type.
  void sendLater(const std::shared_ptr<core::UnifiedDialogEntity>& dialog, const QDateTime& date) {
    auto& sendLater = command<SendLaterCommand>();
    registry().initialCommandDataRepository().dialog = dialog;
    // With only the dialog filled in, the command cannot run yet and leaves the date as its
    // current input.
    EXPECT_FALSE(sendLater.runIfPossible());
    EXPECT_EQ(sendLater.currentInputParam().value(), sendLater.selectDateParam);
    auto* side = sendLater.getSecondaryParam(*sendLater.selectDateParam);
    // A failed ASSERT returns from this helper only; the calling test carries on.
    ASSERT_EQ(side, sendLater.sendLaterTypeParam.get());
    // The type goes in before the date, so both values are present once the date completes the
    // input.
    sendLater.setInputParam(side->defaultSuggestion());
    sendLater.setInputParam(std::make_shared<DateSuggestion>("Tomorrow", date, false, date));
  }

  // As a member it exists before the constructor body starts the modules, so it sees every mode
  // event a test causes.
  core::SendLaterModeHandOff handOff{appEvents};
  const QDateTime date{QDate(2026, 12, 15), QTime(9, 0)};
};

TEST_F(SendLaterTest, FocusesTheChatThenEnablesSendLaterModeForTheSameDialog) {
  const auto dialog = imessage->makeDialog("a", "Alice");
  sendLater(dialog, date);
  // Waiting for the mode event is enough for both, because the focus event comes first; the count
  // of two rules out extra events.
  waitUntil([&] { return !received<core::EnableSendLaterMessageMode>().empty(); });
  ASSERT_EQ(events.size(), 2u);
  const auto* focus = events[0]->as<core::FocusChat>();
  const auto* mode = events[1]->as<core::EnableSendLaterMessageMode>();
  ASSERT_TRUE(focus && mode);
  EXPECT_EQ(focus->dialogId, dialog->id());
  EXPECT_EQ(mode->dialogId, dialog->id());
  EXPECT_EQ(mode->sendDate, date);
  // The helper chose the default suggestion of the type menu, so this also pins that default.
  EXPECT_EQ(mode->type, core::SendLaterMessageType::ifNoReply);
}

TEST_F(SendLaterTest, AChatViewThatSubscribesLateStillEntersSendLaterMode) {
  const auto dialog = imessage->makeDialog("a", "Alice");
  sendLater(dialog, date);
  waitUntil([&] { return !received<core::EnableSendLaterMessageMode>().empty(); });
  pumpEvents(50ms);  // the view of the chat appears only now

  std::vector<QDateTime> entered;
  // A kept mode is handed over inside listen() itself, which is why no wait follows.
  const auto view = handOff.listen(dialog->id(), [&](const auto& mode) { entered.push_back(mode.sendDate); });
  EXPECT_EQ(entered, std::vector<QDateTime>{date});
  // Taken once: a second view of the same chat does not enter the mode again.
  std::vector<QDateTime> again;
  const auto second = handOff.listen(dialog->id(), [&](const auto& mode) { again.push_back(mode.sendDate); });
  EXPECT_TRUE(again.empty());
}

TEST_F(SendLaterTest, AKeptModeGoesOnlyToItsOwnChatAndNotPastTheNextFocus) {
  const auto alice = imessage->makeDialog("a", "Alice");
  const auto bob = imessage->makeDialog("b", "Bob");
  sendLater(alice, date);
  waitUntil([&] { return !received<core::EnableSendLaterMessageMode>().empty(); });

  int bobEntered = 0;
  const auto bobView = handOff.listen(bob->id(), [&](const auto&) { ++bobEntered; });
  EXPECT_EQ(bobEntered, 0);

  appEvents.sendEvent(core::FocusChat(bob->id()));
  // The first of the two focus events came from the command for Alice, the second is Bob's.
  waitUntil([&] { return received<core::FocusChat>().size() == 2; });
  int aliceEntered = 0;
  const auto aliceView = handOff.listen(alice->id(), [&](const auto&) { ++aliceEntered; });
  EXPECT_EQ(aliceEntered, 0);
}

TEST_F(SendLaterTest, AViewAlreadyShownTakesTheModeLiveAndLeavesNothingKept) {
  const auto dialog = imessage->makeDialog("a", "Alice");
  int entered = 0;
  auto view = handOff.listen(dialog->id(), [&](const auto&) { ++entered; });
  sendLater(dialog, date);
  waitUntil([&] { return entered == 1; });
  // Cancelled first, so the new listener stands alone and could only be called with a kept mode.
  view.cancel();
  int later = 0;
  const auto rebuilt = handOff.listen(dialog->id(), [&](const auto&) { ++later; });
  EXPECT_EQ(later, 0);
}

TEST_F(SendLaterTest, ReSelectingATimeHandsDateAndTypeToItsCreatorAndNeverPrefills) {
  ReSelectSendLaterTimeCommand reselect("Change Send Message Time", [] { return true; }, clock,
                                        core::SendLaterMessageType::regardless);
  reselect.init(nullptr);
  EXPECT_EQ(reselect.title(), "Input time");
  // The constructor's text becomes the prompt of the date input, not the title.
  EXPECT_EQ(reselect.dateInputParam->prompt(), "Change Send Message Time");
  EXPECT_EQ(reselect.getSecondaryParam(*reselect.dateInputParam)->defaultSuggestion()->title(),
            "regardless");
  SuggestionList chosen;
  reselect.addCompletedCallback([&] { chosen = reselect.selectedSuggestions().value(); });
  EXPECT_FALSE(reselect.runIfPossible());
  const auto type = reselect.getSecondaryParam(*reselect.dateInputParam)->defaultSuggestion();
  const auto when = std::make_shared<DateSuggestion>("Tomorrow", date, true, date);
  reselect.setInputParam(type);
  reselect.setInputParam(when);
  // The callback has already run when setInputParam() returns, and the list has the type before
  // the date, as entered.
  EXPECT_EQ(chosen, (SuggestionList{type, when}));
}

}  // namespace
}  // namespace lumra::inbox::test
