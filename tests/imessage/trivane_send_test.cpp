/*
 * Sends texts through Trivane to the simulated Messages app and checks the send's result, the
 * texts in chat.db and the exact list of script runs. Most tests go through `outcomeOf`, which
 * moves the manual clock for the send until it has ended. Tests that use `started()` have a start
 * script among their runs, while those that use `make()` skip it and see only the runs of their
 * sends. Failures are queued in the fake `osascript`, which hands them out one per run before it
 * plays scripts again.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "trivane_fixture.h"

namespace lumra::imessage {
namespace {

using lumra::testing::await;
using lumra::testing::waitUntil;

const QString kChat = "iMessage;-;+15550100";

// Texts of the user's sent messages in a chat, oldest first.
QStringList sentTexts(lumra::testing::MessagesFixture& messages, const QString& chatGuid) {
  // Joins through the chat's guid and takes only rows marked as sent by the user, so a text filed
  // in another chat does not count.
  auto rows = messages.writer().query(
      "SELECT m.text FROM message m JOIN chat_message_join j ON j.message_id = m.ROWID "
      "JOIN chat c ON c.ROWID = j.chat_id WHERE c.guid = ? AND m.is_from_me = 1 "
      "AND m.is_sent = 1 ORDER BY m.ROWID",
      chatGuid);
  QStringList texts;
  while (rows.step()) texts << rows.get<QString>(0);
  return texts;
}

// The outcome stays empty while the send runs. It is written through a plain pointer, so the
// optional has to outlive the task.
QCoro::Task<> record(QCoro::Task<> send, std::optional<QString>* outcome) {
  try {
    co_await std::move(send);
    *outcome = "sent";
  } catch (const std::exception& error) {
    *outcome = QString::fromUtf8(error.what());
  }
}

class TrivaneSendTest : public TrivaneFixture {
 protected:
  // The handle comes first because the chat is linked to it by its id.
  void addChat(const QString& guid, const QString& address) {
    const auto handle = messages().addHandle({address.toStdString()});
    messages().addChat(
        {.guid = guid.toStdString(), .chatIdentifier = address.toStdString(), .handles = {handle}});
  }

  // The send's error text, or "sent"; the pause after an earlier send is over by then, and the
  // saves the send forces pass as they come.
  QString outcomeOf(Trivane& trivane, const QString& chatGuid, const QString& text) {
    clock.advance(Trivane::kPauseAfterSend);
    std::optional<QString> outcome;
    // The task is kept in a local until the wait is over. It is declared after `outcome` and so
    // destroyed before it, which keeps the pointer valid.
    auto sending = record(trivane.sendMessage(chatGuid, text), &outcome);
    waitUntil([&] {
      if (!outcome && clock.activeTimers() > 0) clock.advance(Trivane::kSavePause);
      return outcome.has_value();
    });
    return *outcome;
  }
};

TEST_F(TrivaneSendTest, TheTextArrivesIntactAndTheChangeReachesTheListeners) {
  addChat(kChat, "+15550100");
  auto trivane = started();
  int changes = 0;
  auto listening = trivane->changeListeners.addListener([&] { ++changes; });
  // Quotes, a backslash, a line break and characters beyond ASCII: each would be changed or would
  // break the script if the text were pasted into it carelessly.
  const QString text = "He said \"hi\" \\ back\nsecond line 👋🏽 ünïcödé";

  EXPECT_EQ(outcomeOf(*trivane, kChat, text), "sent");
  EXPECT_EQ(sentTexts(messages(), kChat), QStringList{text});
  // The listeners may hear of the change only after the send has ended, so this is waited for and
  // not checked at once.
  waitUntil([&] { return changes > 0; });
  EXPECT_EQ(runs(), QStringList({kStartRun, "send " + kChat}));
}

TEST_F(TrivaneSendTest, SendsQueueWithAPauseAndNothingWaitsAfterTheLast) {
  addChat(kChat, "+15550100");
  auto trivane = make();
  bool firstDone = false;
  bool secondDone = false;
  // The lambda captures nothing: a coroutine keeps its parameters but not its closure, and the
  // text is taken by value for the same reason.
  auto send = [](Trivane& t, QString text, bool* done) -> QCoro::Task<> {
    co_await t.sendMessage(kChat, text);
    *done = true;
  };
  auto first = send(*trivane, "one", &firstDone);
  auto second = send(*trivane, "two", &secondDone);
  waitUntil([&] { return firstDone && clock.hasTimerDueIn(Trivane::kPauseAfterSend); });
  // One millisecond short of the pause the second text must still be held back; the next step of
  // one millisecond lets it go.
  clock.advance(Trivane::kPauseAfterSend - std::chrono::milliseconds(1));
  QCoreApplication::processEvents();
  EXPECT_EQ(sentTexts(messages(), kChat), QStringList({"one"}));

  clock.advance(std::chrono::milliseconds(1));
  waitUntil([&] { return secondDone; });
  EXPECT_EQ(sentTexts(messages(), kChat), QStringList({"one", "two"}));
  // With no send left in the queue, no pause is left running on the clock.
  EXPECT_EQ(clock.activeTimers(), 0);
}

TEST_F(TrivaneSendTest, FailedRunsRestartMessagesOrFallBack) {
  // The fake records the error without its final line break, hence the `trimmed()` in the expected
  // runs.
  const QString timedOut = "0:0: execution error: Messages got an error: Timed out. (-1712)\n";
  const QString sent = "send " + kChat;
  const QString fallbackRefused = "not played";
  const QString notPlayedError = "Messages got an error: This script is not played here";
  // After a time-out Messages may have sent: each further run comes after a forced save that
  // shows no such text.
  const QStringList looked = {kReopenRun, kCloseRun};
  const struct {
    const char* name;
    // Answers for the first runs, in order; an empty one is a success that plays nothing. In
    // "retry fails" the five go to the send, the look's reopen and close, the restart and the
    // retry, so the second look is played for real.
    std::vector<QString> injected;
    QStringList runs;
    QString outcome;
    // Has the fake play the script before it reports the failure, so the text is sent although the
    // run fails.
    bool sentBeforeFailing = false;
  } cases[] = {
      {"timed out",
       {timedOut},
       QStringList{"injected 1: " + timedOut.trimmed()} + looked + QStringList{kRestartRun, sent},
       "sent"},
      {"any case",
       {"execution error: Messages got an error: TIMED OUT. (-1712)"},
       QStringList{"injected 1: execution error: Messages got an error: TIMED OUT. (-1712)"} +
           looked + QStringList{kRestartRun, sent},
       "sent"},
      {"1002",
       {"execution error: Messages got an error: An error occurred. (-1002)"},
       QStringList{
           "injected 1: execution error: Messages got an error: An error occurred. (-1002)"} +
           looked + QStringList{kRestartRun, sent},
       "sent"},
      // Any other error goes to the fallback, whose failing run fails the send.
      {"other",
       {"execution error: Messages got an error: Can’t get buddy. (-1728)"},
       {"injected 1: execution error: Messages got an error: Can’t get buddy. (-1728)",
        fallbackRefused},
       notPlayedError},
      // A retry that fails is a failure too, so the fallback still runs. The first look's save
      // and the restart are answered by the injected successes.
      {"retry fails",
       {timedOut, "", "", "", "execution error: Messages got an error: Still stuck. (-1712)"},
       QStringList{"injected 1: " + timedOut.trimmed(),
                   "injected 0: ", "injected 0: ", "injected 0: ",
                   "injected 1: execution error: Messages got an error: Still stuck. (-1712)"} +
           looked + QStringList{fallbackRefused},
       notPlayedError},
      // The text went before Messages timed out: the look finds it, and nothing runs again.
      {"sent, then timed out",
       {timedOut},
       QStringList{"injected 1: " + timedOut.trimmed(), sent} + looked,
       "sent",
       true},
  };
  addChat(kChat, "+15550100");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto trivane = started();
    // Counted after `started()`, so the start script is not among the case's runs.
    const auto before = runs().size();
    const auto texts = sentTexts(messages(), kChat).size();
    for (const auto& error : c.injected)
      injectFailure(error.isEmpty() ? 0 : 1, error, c.sentBeforeFailing);
    // The case's name is the text, so a look for it cannot find what an earlier case sent.
    EXPECT_EQ(outcomeOf(*trivane, kChat, c.name), c.outcome);
    EXPECT_EQ(runs().mid(before), c.runs) << runs().mid(before).join(" | ").toStdString();
    // One new text for a success and none for a failure; a send repeated after a time-out would
    // give two.
    EXPECT_EQ(sentTexts(messages(), kChat).size() - texts, c.outcome == "sent" ? 1 : 0);
  }
}

TEST_F(TrivaneSendTest, TargetsAreMatchedWholeAndNeverBreakOutOfTheScript) {
  addChat("iMessage;-;+15551234", "+15551234");
  auto trivane = make();
  // The target is the stored address without its last digit, so a match by prefix would send the
  // text to the wrong person.
  EXPECT_NE(outcomeOf(*trivane, "iMessage;-;+1555123", "to a prefix"), "sent");
  EXPECT_TRUE(sentTexts(messages(), "iMessage;-;+15551234").isEmpty());

  const QString hostile = R"(iMessage;-;x" & (do shell script "id") & "\)";
  // The outcome does not matter here. What counts is the recorded run below: the target arrives as
  // one piece, with its quotes and backslash.
  outcomeOf(*trivane, hostile, "hi");
  EXPECT_TRUE(runs().contains("send " + hostile)) << runs().join(" | ").toStdString();
}

TEST_F(TrivaneSendTest, AnAddressReachesItsBuddyOnSmsWhenIMessageHasNone) {
  // Only an SMS handle exists and no chat, so the bare address finds nothing on iMessage. The text
  // then turns up in the SMS chat.
  messages().addHandle({"+15550300", "SMS"});
  auto trivane = make();
  EXPECT_EQ(outcomeOf(*trivane, "+15550300", "by SMS"), "sent");
  EXPECT_EQ(sentTexts(messages(), "SMS;-;+15550300"), QStringList{"by SMS"});
}

TEST_F(TrivaneSendTest, GroupsAreRefusedByTheFallbackAndAMissingRunnerFailsTheSend) {
  auto trivane = make();
  EXPECT_EQ(outcomeOf(*trivane, "iMessage;+;chat493827", "hi all"),
            "Can't use the send message (fallback) script to text a group chat!");
  // The fallback refuses a group before it runs a script, so the failed first send is the only
  // run.
  EXPECT_EQ(runs(), QStringList{"send iMessage;+;chat493827"});

  // The same Trivane meets the new path on its next send. The fixture's destructor unsets the
  // variable, so later tests do not see it.
  qputenv(IMessageUtils::kOsascriptVariable, dir.file("no-osascript").toUtf8());
  EXPECT_EQ(outcomeOf(*trivane, kChat, "hi"),
            "Could not start " + dir.file("no-osascript") + ": no such program");
}

}  // namespace
}  // namespace lumra::imessage
