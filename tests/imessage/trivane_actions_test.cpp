/*
 * Runs reactions, replies and new chats through Trivane, the plug-in and a simulated Messages app,
 * and checks what each one leaves behind. A test starts an action detached with `start`, which
 * writes its end into a shared `Outcome`, while the test body moves the manual clock and waits for
 * `finished`. The evidence is then the outcome's text, the script runs recorded by the fake
 * `osascript`, the calls the app saw and the rows in chat.db. Since the clock stands still unless
 * moved, a test that never moves it also shows that the action needed no time-out to end. Counts
 * of runs, calls and focus changes are taken before an action and compared after it, because they
 * keep growing through a test.
 */
#include <gtest/gtest.h>

#include "core/errors.h"
#include "core/fire_and_forget.h"
#include "imessage/module/unconfirmed_send_error.h"
#include "testing/messages_fixture/messages_scenarios.h"
#include "trivane_fixture.h"

namespace lumra::imessage {
namespace {

using Kind = MessageReactionType::Kind;
using lumra::testing::SimulatedFailure;
using lumra::testing::SimulatedMessagesState;
using lumra::testing::waitUntil;
using namespace std::chrono_literals;

// What an action ended with: "done", the guid it answered, or its error text.
struct Outcome {
  // Set after `text` in both recorders, so a test that sees it true can read the final text.
  bool finished = false;
  QString text;
};

// The coroutine owns the task and a share of the outcome, so it can still write its result when
// the test has dropped its own pointer.
QCoro::Task<> record(QCoro::Task<> action, std::shared_ptr<Outcome> outcome) {
  try {
    co_await std::move(action);
    outcome->text = "done";
  } catch (const core::TimeoutError& error) {
    // This handler must stand before the general one, as the first match wins. The prefix lets a
    // test tell a time-out from another error with the same words.
    outcome->text = QStringLiteral("timeout: ") + error.what();
  } catch (const std::exception& error) {
    outcome->text = QString::fromUtf8(error.what());
  }
  outcome->finished = true;
}

// Puts no prefix on a time-out, unlike `record`: an unconfirmed chat shows up here as its bare
// message.
QCoro::Task<> recordGuid(QCoro::Task<QString> action, std::shared_ptr<Outcome> outcome) {
  try {
    outcome->text = co_await std::move(action);
  } catch (const std::exception& error) {
    outcome->text = QString::fromUtf8(error.what());
  }
  outcome->finished = true;
}

// Trivane's actions over the plug-in on the simulated Messages app, with one person's chats in
// its database, the fake `osascript` and the manual clock.
class TrivaneActionsTest : public TrivaneFixture {
 protected:
  // Runs before the test body, so the chats are in the database before `started()` opens it. Their
  // messages are dated ten minutes back, which keeps them apart from what a test sends now.
  TrivaneActionsTest() {
    twins = lumra::testing::addTwinChats(messages(), "+15551230000",
                                         QDateTime::currentDateTimeUtc().addSecs(-600));
    target = QString::fromStdString(twins.messageGuids.front());
  }

  // Starts the action without awaiting it, since the test itself has to move the clock the action
  // waits on. The task's type picks the overload: a plain task ends as "done", one with a string
  // ends as that string.
  std::shared_ptr<Outcome> start(QCoro::Task<> action) {
    auto outcome = std::make_shared<Outcome>();
    core::fireAndForget(record(std::move(action), outcome), "test action");
    return outcome;
  }
  std::shared_ptr<Outcome> start(QCoro::Task<QString> action) {
    auto outcome = std::make_shared<Outcome>();
    core::fireAndForget(recordGuid(std::move(action), outcome), "test action");
    return outcome;
  }
  // Moves the clock by `by` once exactly `timers` waits run on it.
  void advanceWhen(int timers, std::chrono::milliseconds by) {
    // Waiting for the exact count makes sure the expected waits have begun. Moving the clock
    // earlier would miss a wait that starts afterwards.
    waitUntil([&] { return clock.activeTimers() == timers; });
    clock.advance(by);
  }
  // Moves the clock past whatever waits on it until the action has finished.
  void finish(const Outcome& outcome, std::chrono::milliseconds step) {
    // The clock moves inside the polled condition, one step per look and only while something
    // waits on it, so scripts and database looks between two waits get their turn.
    waitUntil([&] {
      if (!outcome.finished && clock.activeTimers() > 0) clock.advance(step);
      return outcome.finished;
    });
  }
  // The runs since `from`.
  QStringList runsSince(qsizetype from) const { return runs().mid(from); }
  // Reads only the user's own tapbacks on the message, in the order they were written. A removal
  // is a row of its own and so adds a code to the list.
  std::vector<std::int64_t> myTapbacks(const QString& guid) {
    std::vector<std::int64_t> codes;
    auto rows = messages().writer().query(
        "SELECT associated_message_type FROM message WHERE associated_message_guid = ? "
        "AND is_from_me = 1 ORDER BY ROWID",
        "p:0/" + guid);
    while (rows.step()) codes.push_back(rows.get<std::int64_t>(0));
    return codes;
  }
  // Fills in the same thread fields a real reply to `thread` has, so that the sender is what tells
  // it from the user's own reply.
  std::int64_t addForeignReply(const QString& thread) {
    return messages().addMessage(
        {.guid = "foreign-reply",
         .chats = {twins.imessageChat},
         .date = lumra::testing::messagesDate(QDateTime::currentDateTimeUtc()),
         .text = "Me neither",
         .handleId = twins.imessageHandle,
         .threadOriginatorGuid = thread.toStdString(),
         .threadOriginatorPart = "0:0:10"});
  }

  lumra::testing::TwinsScenario twins;
  // The first of the twins' messages, which the reactions and replies aim at.
  QString target;
};

// The two cases share one Trivane and one database and must run in this order: the removal needs
// the tapback placed by the first case, and its expected rows include that one.
TEST_F(TrivaneActionsTest, ATapbackShownDuringThePlugInCallIsConfirmedRightAfterTheCloseScript) {
  auto trivane = started();
  int changes = 0;
  auto counting = trivane->changeListeners.addListener([&] { ++changes; });
  // Tapping the same kind again takes it away: the removal waits for its own row, while the
  // row that placed it stays.
  const struct {
    ReactionAction action;
    std::vector<std::int64_t> rows;
  } cases[] = {{ReactionAction::add, {2000}}, {ReactionAction::remove, {2000, 3000}}};
  for (const auto& c : cases) {
    const auto before = runs().size();
    const auto focused = focus.count();
    const auto changed = changes;
    auto outcome =
        start(trivane->performReaction(target, {.kind = Kind::love, .action = c.action}));
    // The pause after the plug-in; the row is there already.
    waitUntil(
        [&] { return clock.hasTimerDueIn(Trivane::kPauseAfterReaction) && changes > changed; });
    // Only the pause passes, which is shorter than a confirmation period. The action can therefore
    // end as "done" only because the row was already seen.
    clock.advance(Trivane::kPauseAfterReaction);
    waitUntil([&] { return outcome->finished; });
    EXPECT_EQ(outcome->text, "done");
    // A single close and no reopen: a forced save would have added a reopen and another close.
    EXPECT_EQ(runsSince(before), QStringList{kCloseRun});
    EXPECT_EQ(focus.count(), focused + 1);
    EXPECT_EQ(myTapbacks(target), c.rows);
  }
}

TEST_F(TrivaneActionsTest, ATapbackThatNeverShowsEndsAfterThreePeriodsEachFollowedByASave) {
  // Trivane starts while Messages still runs; the app is stopped only afterwards, so that just the
  // reaction meets it stopped.
  auto trivane = started();
  // Messages not running: the plug-in answers as if it had placed the tapback.
  sim.app.setRunning(false);
  const auto before = runs().size();
  const auto focused = focus.count();
  auto outcome = start(trivane->performReaction(target, {.kind = Kind::like}));
  // Two waits run side by side here: the confirmation period and the pause after the plug-in. Only
  // the pause ends with this step.
  advanceWhen(2, Trivane::kPauseAfterReaction);
  // The focus count goes up after the close script, so from here on the runs can be compared
  // without racing that script.
  waitUntil([&] { return focus.count() == focused + 1; });
  // The first period began before the plug-in was called.
  clock.advance(Trivane::kConfirmationPeriod - Trivane::kPauseAfterReaction - 1ms);
  // Gives a save that came too early the chance to show itself. One millisecond before the
  // period's end the list must still hold the first close alone.
  QCoreApplication::processEvents();
  EXPECT_EQ(runsSince(before), QStringList{kCloseRun});
  clock.advance(1ms);
  // Then the saves and the periods, as fast as the clock is moved.
  finish(*outcome, Trivane::kSavePause);
  waitUntil([&] { return outcome->finished; });
  EXPECT_EQ(outcome->text, "timeout: Timeout waiting for message");
  // Seven runs: the close after the plug-in, then a reopen and a close for each of the three
  // periods.
  EXPECT_EQ(runsSince(before), QStringList({kCloseRun, kReopenRun, kCloseRun, kReopenRun, kCloseRun,
                                            kReopenRun, kCloseRun}));
  // One change of focus belongs to the first close and one to the save after each period.
  EXPECT_EQ(focus.count(), focused + 1 + Trivane::kMessagePeriods);
  EXPECT_EQ(clock.activeTimers(), 0);
}

// Destroys Trivane at two different waits of the same reaction. Each case starts a Trivane of its
// own, because the one before is gone.
TEST_F(TrivaneActionsTest, ATapbackWaitingOnTheClockEndsAsTrivaneGoes) {
  sim.app.setRunning(false);
  const struct {
    const char* name;
    bool pastThePause;
  } cases[] = {{"in the pause after the plug-in", false}, {"in a confirmation period", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto trivane = started();
    const auto focused = focus.count();
    auto outcome = start(trivane->performReaction(target, {.kind = Kind::like}));
    // Both the pause and the confirmation period are waiting, so the action is known to be in its
    // pause.
    waitUntil([&] { return clock.activeTimers() == 2; });
    if (c.pastThePause) {
      clock.advance(Trivane::kPauseAfterReaction);
      // With the pause over and the close script done, one timer is left: the confirmation period.
      waitUntil([&] { return focus.count() == focused + 1 && clock.activeTimers() == 1; });
    }
    trivane.reset();
    // The clock stands still: nothing but Trivane's going ends the wait.
    waitUntil([&] { return outcome->finished; });
    // Which error ends the action is left open; it must end, and not as a success.
    EXPECT_NE(outcome->text, "done");
    EXPECT_EQ(clock.activeTimers(), 0);
  }
}

TEST_F(TrivaneActionsTest, AReplyIsConfirmedOnlyByTheUsersOwnMessageInTheThread) {
  auto trivane = started();
  auto outcome = start(trivane->addReply(target, target, "Count me in"));
  // The clock is not moved, so the user's own reply is confirmed by its row and not by a period
  // running out.
  waitUntil([&] { return outcome->finished; });
  EXPECT_EQ(outcome->text, "done");

  // Another person's reply in the thread while the plug-in placed nothing.
  sim.app.setRunning(false);
  int changes = 0;
  auto counting = trivane->changeListeners.addListener([&] { ++changes; });
  outcome = start(trivane->addReply(target, target, "Count me in too"));
  // A reply has no pause after the plug-in as a reaction does, so the confirmation period is the
  // only timer.
  waitUntil([&] { return clock.activeTimers() == 1; });
  addForeignReply(target);
  // Trivane must have noticed the other person's reply before the clock moves. Otherwise the
  // time-out would not show that this reply was looked at and passed over.
  waitUntil([&] { return changes > 0; });
  finish(*outcome, Trivane::kSavePause);
  // The prefix comes from `record` and shows that the unconfirmed send is caught as a
  // `core::TimeoutError`.
  EXPECT_EQ(outcome->text, QStringLiteral("timeout: ") + UnconfirmedSendError::kMessage);
}

TEST_F(TrivaneActionsTest, KindsThePlugInCannotPlaceFailBeforeAnythingRuns) {
  auto trivane = started();
  // The app's calls are counted once for both kinds, so a single call for either of them would
  // break the comparison below.
  const auto before = sim.app.state().calls.size();
  const MessageReactionType kinds[] = {{.kind = Kind::customSticker},
                                       {.kind = Kind::customEmoji, .emoji = "🦄"}};
  for (const auto& kind : kinds) {
    auto outcome = start(trivane->performReaction(target, kind));
    waitUntil([&] { return outcome->finished; });
    EXPECT_TRUE(outcome->text.startsWith("Unsupported")) << outcome->text.toStdString();
  }
  EXPECT_EQ(sim.app.state().calls.size(), before);
  EXPECT_EQ(clock.activeTimers(), 0);
}

TEST_F(TrivaneActionsTest, AChatWithoutRecipientsOrWithoutMessagesIsRefused) {
  auto trivane = started();
  auto outcome = start(trivane->startChat({}, "Hi", {}));
  waitUntil([&] { return outcome->finished; });
  EXPECT_EQ(outcome->text, "No participants specified");

  const auto before = runs().size();
  // Each injected failure answers one run, so three of them cover all the tries at opening
  // Messages.
  for (int i = 0; i < 3; ++i) injectFailure(1, "Messages can't be opened");
  outcome = start(trivane->startChat({"new@example.com"}, "Hi", {}));
  waitUntil([&] { return outcome->finished; });
  EXPECT_EQ(outcome->text,
            "Failed to create chat: Failed to start messages: Messages can't be opened");
  // Exactly three runs: a fourth try would appear here, and so would a send after the failed
  // start.
  EXPECT_EQ(runsSince(before), QStringList(3, "injected 1: Messages can't be opened"));
}

TEST_F(TrivaneActionsTest, AOneToOneChatIsTriedOnTheNextServiceOnlyWhenTheSendWasRefused) {
  auto trivane = started();
  // Each case sets how the app behaves, then names the chat guid expected as the answer, the
  // targets of the send scripts in order, and how many rows hold the text.
  const struct {
    const char* name;
    std::vector<SimulatedFailure> failures;
    bool deferredSave;
    QString address;
    QString answer;
    QStringList sends;
    int rows;
  } cases[] = {
      // Messages files the chat when forced to save; the next period's check finds it.
      {"saved only on a forced save",
       {},
       true,
       "saved@example.com",
       "iMessage;-;saved@example.com",
       {"send iMessage;-;saved@example.com"},
       1},
      {"refused on iMessage",
       {SimulatedFailure::noNewIMessageChats},
       false,
       "+14155550132",
       "SMS;-;+14155550132",
       {"send iMessage;-;+14155550132", "send SMS;-;+14155550132"},
       1},
      // The text went; it is not sent again, and the guid tried is the answer.
      {"never shows",
       {SimulatedFailure::savesNothing},
       true,
       "lost@example.com",
       "iMessage;-;lost@example.com",
       {"send iMessage;-;lost@example.com"},
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Both settings are written for every case, so those of the case before do not carry over.
    sim.app.stateFile().update([&](SimulatedMessagesState& s) {
      s.failures = c.failures;
      s.deferredSave = c.deferredSave;
    });
    const auto before = runs().size();
    // The case's name makes the text unique, so the row count below cannot include another case's
    // message.
    const QString text = QStringLiteral("Hello, ") + c.name;
    auto outcome = start(trivane->startChat({c.address}, text, {}));
    finish(*outcome, Trivane::kSavePause);
    EXPECT_EQ(outcome->text, c.answer) << outcome->text.toStdString();
    QStringList sends;
    // Forced saves are recorded as runs too; only the sends tell which services were tried. In the
    // refused case these are iMessage first, then SMS.
    for (const auto& run : runsSince(before))
      if (run.startsWith("send ")) sends << run;
    EXPECT_EQ(sends, c.sends) << sends.join(" | ").toStdString();
    auto rows = messages().writer().query("SELECT COUNT(*) FROM message WHERE text = ?", text);
    ASSERT_TRUE(rows.step());
    EXPECT_EQ(rows.get<std::int64_t>(0), c.rows);
    // The next case changes the app's state, so whatever this action left running has to end
    // first.
    settle(*trivane);
  }
}

TEST_F(TrivaneActionsTest, AReplyOrAGroupThatMessagesHeldBackFailsAtOnceWithNothingSent) {
  auto trivane = started();
  // The user works in another app while Messages opens what the plug-in asked for.
  sim.app.inject(SimulatedFailure::staysBehind);
  sim.app.setFrontmost(false);
  const auto before = runs().size();
  auto reply = start(trivane->addReply(target, target, "Count me in"));
  // The clock is not moved: the refusal itself ends the reply, not a confirmation running out. The
  // same holds for the group below.
  waitUntil([&] { return reply->finished; });
  EXPECT_EQ(reply->text, "ADD_REPLY_ERROR: Failed to add reply Messages was not frontmost");
  auto group = start(trivane->startChat({"+15551230000"}, "Hi both", {"ann@example.com"}));
  waitUntil([&] { return group->finished; });
  EXPECT_EQ(group->text, "NOT_FRONTMOST: Messages was not frontmost");
  // No script ran, so neither action fell back to sending in another way.
  EXPECT_EQ(runsSince(before), QStringList{});
  // The text must not stay behind in the input field, where the user could send it by accident.
  EXPECT_TRUE(sim.app.state().fieldText.isEmpty());
  auto rows = messages().writer().query(
      "SELECT COUNT(*) FROM message WHERE text IN ('Count me in', 'Hi both')");
  ASSERT_TRUE(rows.step());
  EXPECT_EQ(rows.get<std::int64_t>(0), 0);
  // Their confirmations run out by themselves.
  settle(*trivane);
}

TEST_F(TrivaneActionsTest, AGroupIsComposedOnceAndFoundByItsTextWithinTheMessagePeriods) {
  auto trivane = started();
  // An older group of the same people is no answer.
  lumra::testing::addGroupChat(messages(), "iMessage;+;chat100",
                               {"+15551230000", "ann@example.com"},
                               QDateTime::currentDateTimeUtc().addSecs(-600));
  // The bare message, since `recordGuid` adds no time-out prefix.
  const QString unconfirmed = UnconfirmedSendError::kMessage;
  const struct {
    const char* name;
    QStringList addresses;
    QStringList identifiers;
    // Changes the simulated app's state just before the case starts its chat.
    std::function<void(SimulatedMessagesState&)> messages;
    QString answer;  // "guid": a group's guid
    int rows;
    // Starts the same chat with the same text a second time, after the first start ended as
    // `answer`.
    bool startAgain;
  } cases[] = {
      // The compose's own hiding and the first period's save write nothing yet.
      {"saved after the first period",
       {"+15551230001"},
       {"bo@example.com"},
       [](SimulatedMessagesState& s) {
         s.deferredSave = true;
         s.savesHeldBack = 3;
       },
       "guid",
       1,
       false},
      {"a member stored in another form than typed",
       {"+15551230002"},
       {"07911 123456"},
       [](SimulatedMessagesState& s) {
         // The address is typed with a space and stored in international form, so comparing
         // members as typed would not find this group.
         s.storedForms = {{"07911123456", "+447911123456"}};
       },
       "guid",
       1,
       false},
      {"Messages not running",
       {"+15551230000"},
       {"ANN@example.com"},
       [](SimulatedMessagesState& s) { s.running = false; },
       "MESSAGES_NOT_RUNNING: Messages is not running",
       0,
       false},
      // Unconfirmed, then written: the next start finds it instead of composing again.
      {"never shows, then started again",
       {"+15551230003"},
       {"cy@example.com"},
       [](SimulatedMessagesState& s) {
         s.deferredSave = true;
         s.failures = {SimulatedFailure::savesNothing};
       },
       unconfirmed,
       1,
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sim.app.stateFile().update(c.messages);
    // Calls pile up over the cases; this marks where the current case's begin.
    const auto calls = sim.app.state().calls.size();
    const QString text = QStringLiteral("Hi, ") + c.name;
    auto outcome = start(trivane->startChat(c.addresses, text, c.identifiers));
    finish(*outcome, Trivane::kSavePause);
    if (c.startAgain) {
      EXPECT_EQ(outcome->text, c.answer);
      // Lets the app save again while the text of the first start is still unwritten, so the
      // second start can find it.
      sim.app.stateFile().update([](SimulatedMessagesState& s) { s.failures.clear(); });
      outcome = start(trivane->startChat(c.addresses, text, c.identifiers));
      finish(*outcome, Trivane::kSavePause);
      EXPECT_TRUE(outcome->text.startsWith("iMessage;+;chat")) << outcome->text.toStdString();
    } else if (c.answer == "guid") {
      EXPECT_TRUE(outcome->text.startsWith("iMessage;+;chat")) << outcome->text.toStdString();
    } else {
      EXPECT_EQ(outcome->text, c.answer);
    }
    // The older group has the same members as the "Messages not running" case, so matching by
    // members alone would answer with it.
    EXPECT_NE(outcome->text, "iMessage;+;chat100");
    int composes = 0;
    const auto state = sim.app.state();
    for (auto call = state.calls.begin() + static_cast<std::ptrdiff_t>(calls);
         call != state.calls.end(); ++call)
      composes += call->call == "openUrl" && call->detail.startsWith("imessage:open?addresses=");
    // One compose even where the chat was started twice: a second one would send the text again.
    EXPECT_EQ(composes, 1);
    auto rows = messages().writer().query("SELECT COUNT(*) FROM message WHERE text = ?", text);
    ASSERT_TRUE(rows.step());
    EXPECT_EQ(rows.get<std::int64_t>(0), c.rows);
    settle(*trivane);
    // Puts the state back to its defaults but keeps the calls and extensions, so that held saves,
    // failures and stored forms end with their case.
    sim.app.stateFile().update([](SimulatedMessagesState& s) {
      s = {.running = true, .frontmost = true, .calls = s.calls, .extensions = s.extensions};
    });
  }
}

TEST_F(TrivaneActionsTest, NewChatsAreCreatedOnTheSimulatedApp) {
  auto trivane = started();
  auto single = start(trivane->startChat({"new@example.com"}, "Hello", {}));
  finish(*single, Trivane::kConfirmationPeriod);
  EXPECT_EQ(single->text, "iMessage;-;new@example.com");

  // Messages holds the group until a script hides or shows its windows.
  sim.app.setDeferredSave(true);
  auto group = start(trivane->startChat({"new@example.com"}, "Hi all", {"+1 (415) 555-0132"}));
  finish(*group, Trivane::kSavePause);
  ASSERT_TRUE(group->text.startsWith("iMessage;+;chat")) << group->text.toStdString();
  auto rows = messages().writer().query(
      "SELECT h.id FROM chat c JOIN chat_handle_join j ON j.chat_id = c.ROWID "
      "JOIN handle h ON h.ROWID = j.handle_id WHERE c.guid = ? AND c.style = 43 ORDER BY h.id",
      group->text);
  QStringList members;
  while (rows.step()) members << rows.get<QString>(0);
  // The number typed with spaces and brackets is stored without them. Sorting by address fixes the
  // order, as "+" comes before letters.
  EXPECT_EQ(members, QStringList({"+14155550132", "new@example.com"}));
}

}  // namespace
}  // namespace lumra::imessage
