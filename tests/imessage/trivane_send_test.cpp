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
  auto rows = messages.writer().query(
      "SELECT m.text FROM message m JOIN chat_message_join j ON j.message_id = m.ROWID "
      "JOIN chat c ON c.ROWID = j.chat_id WHERE c.guid = ? AND m.is_from_me = 1 "
      "AND m.is_sent = 1 ORDER BY m.ROWID",
      chatGuid);
  QStringList texts;
  while (rows.step()) texts << rows.get<QString>(0);
  return texts;
}

class TrivaneSendTest : public TrivaneFixture {
 protected:
  void addChat(const QString& guid, const QString& address) {
    const auto handle = messages().addHandle({address.toStdString()});
    messages().addChat(
        {.guid = guid.toStdString(), .chatIdentifier = address.toStdString(), .handles = {handle}});
  }

  // The send's error text, or "sent"; the pause after an earlier send is over by then.
  QString outcomeOf(Trivane& trivane, const QString& chatGuid, const QString& text) {
    clock.advance(Trivane::kPauseAfterSend);
    try {
      await(trivane.sendMessage(chatGuid, text));
      return "sent";
    } catch (const std::exception& error) {
      return QString::fromUtf8(error.what());
    }
  }
};

TEST_F(TrivaneSendTest, TheTextArrivesIntactAndTheChangeReachesTheListeners) {
  addChat(kChat, "+15550100");
  auto trivane = started();
  int changes = 0;
  auto listening = trivane->changeListeners.addListener([&] { ++changes; });
  const QString text = "He said \"hi\" \\ back\nsecond line 👋🏽 ünïcödé";

  EXPECT_EQ(outcomeOf(*trivane, kChat, text), "sent");
  EXPECT_EQ(sentTexts(messages(), kChat), QStringList{text});
  waitUntil([&] { return changes > 0; });
  EXPECT_EQ(runs(), QStringList({kStartRun, "send " + kChat}));
}

TEST_F(TrivaneSendTest, SendsQueueWithAPauseAndNothingWaitsAfterTheLast) {
  addChat(kChat, "+15550100");
  auto trivane = make();
  bool firstDone = false;
  bool secondDone = false;
  auto send = [](Trivane& t, QString text, bool* done) -> QCoro::Task<> {
    co_await t.sendMessage(kChat, text);
    *done = true;
  };
  auto first = send(*trivane, "one", &firstDone);
  auto second = send(*trivane, "two", &secondDone);
  waitUntil([&] { return firstDone && clock.hasTimerDueIn(Trivane::kPauseAfterSend); });
  clock.advance(Trivane::kPauseAfterSend - std::chrono::milliseconds(1));
  QCoreApplication::processEvents();
  EXPECT_EQ(sentTexts(messages(), kChat), QStringList({"one"}));

  clock.advance(std::chrono::milliseconds(1));
  waitUntil([&] { return secondDone; });
  EXPECT_EQ(sentTexts(messages(), kChat), QStringList({"one", "two"}));
  EXPECT_EQ(clock.activeTimers(), 0);
}

TEST_F(TrivaneSendTest, FailedRunsRestartMessagesOrFallBack) {
  const QString timedOut = "0:0: execution error: Messages got an error: Timed out. (-1712)\n";
  const QString sent = "send " + kChat;
  const QString fallbackRefused = "not played";
  const QString notPlayedError = "Messages got an error: This script is not played here";
  const struct {
    const char* name;
    std::vector<QString> injected;
    QStringList runs;
    QString outcome;
  } cases[] = {
      {"timed out", {timedOut}, {"injected 1: " + timedOut.trimmed(), kRestartRun, sent}, "sent"},
      {"any case",
       {"execution error: Messages got an error: TIMED OUT. (-1712)"},
       {"injected 1: execution error: Messages got an error: TIMED OUT. (-1712)", kRestartRun,
        sent},
       "sent"},
      {"1002",
       {"execution error: Messages got an error: An error occurred. (-1002)"},
       {"injected 1: execution error: Messages got an error: An error occurred. (-1002)",
        kRestartRun, sent},
       "sent"},
      // Any other error goes to the fallback, whose failing run fails the send.
      {"other",
       {"execution error: Messages got an error: Can’t get buddy. (-1728)"},
       {"injected 1: execution error: Messages got an error: Can’t get buddy. (-1728)",
        fallbackRefused},
       notPlayedError},
      // A retry that fails is a failure too, so the fallback still runs.
      {"retry fails",
       {timedOut, "", "execution error: Messages got an error: Still stuck. (-1712)"},
       {"injected 1: " + timedOut.trimmed(),
        "injected 0: ", "injected 1: execution error: Messages got an error: Still stuck. (-1712)",
        fallbackRefused},
       notPlayedError},
  };
  addChat(kChat, "+15550100");
  for (const auto& c : cases) {
    auto trivane = make();
    const auto before = runs().size();
    for (const auto& error : c.injected) injectFailure(error.isEmpty() ? 0 : 1, error);
    EXPECT_EQ(outcomeOf(*trivane, kChat, c.name), c.outcome) << c.name;
    EXPECT_EQ(runs().mid(before), c.runs) << c.name;
  }
}

TEST_F(TrivaneSendTest, TargetsAreMatchedWholeAndNeverBreakOutOfTheScript) {
  addChat("iMessage;-;+15551234", "+15551234");
  auto trivane = make();
  EXPECT_NE(outcomeOf(*trivane, "iMessage;-;+1555123", "to a prefix"), "sent");
  EXPECT_TRUE(sentTexts(messages(), "iMessage;-;+15551234").isEmpty());

  const QString hostile = R"(iMessage;-;x" & (do shell script "id") & "\)";
  outcomeOf(*trivane, hostile, "hi");
  EXPECT_TRUE(runs().contains("send " + hostile)) << runs().join(" | ").toStdString();
}

TEST_F(TrivaneSendTest, AnAddressReachesItsBuddyOnSmsWhenIMessageHasNone) {
  messages().addHandle({"+15550300", "SMS"});
  auto trivane = make();
  EXPECT_EQ(outcomeOf(*trivane, "+15550300", "by SMS"), "sent");
  EXPECT_EQ(sentTexts(messages(), "SMS;-;+15550300"), QStringList{"by SMS"});
}

TEST_F(TrivaneSendTest, GroupsAreRefusedByTheFallbackAndAMissingRunnerFailsTheSend) {
  auto trivane = make();
  EXPECT_EQ(outcomeOf(*trivane, "iMessage;+;chat493827", "hi all"),
            "Can't use the send message (fallback) script to text a group chat!");
  EXPECT_EQ(runs(), QStringList{"send iMessage;+;chat493827"});

  qputenv(IMessageUtils::kOsascriptVariable, dir.file("no-osascript").toUtf8());
  EXPECT_EQ(outcomeOf(*trivane, kChat, "hi"),
            "Could not start " + dir.file("no-osascript") + ": no such program");
}

}  // namespace
}  // namespace lumra::imessage
