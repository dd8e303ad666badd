/*
 * Runs a Trivane object against a Messages database that the tests fill themselves, with a
 * simulated file panel, and checks what its start, chat list, participants and temporary messages
 * deliver. Rows go in through addChat and addMessage; make() then gives an object that still needs
 * init(), while started() gives one already past it. The calls are coroutines, so await drives
 * each to its end, and pumpEvents or waitUntil run the event loop where a call has to stay
 * pending. After a refused start the chat calls raise StateError, whereas a request for temporary
 * messages made before the start waits for it.
 */
#include <gtest/gtest.h>

#include <QFileInfo>
#include <map>

#include "core/errors.h"
#include "core/ids/unified_object_id_mapper.h"
#include "imessage/localdb/temporary_messages_ds.h"
#include "trivane_fixture.h"

namespace lumra::imessage {
namespace {

using lumra::testing::await;
using lumra::testing::messagesDate;
using lumra::testing::pumpEvents;
using lumra::testing::waitUntil;

// UTC keeps the expected instants independent of the machine's time zone.
const QDateTime kMorning(QDate(2024, 3, 1), QTime(9, 0), Qt::UTC);

class TrivaneTest : public TrivaneFixture {
 protected:
  // Runs before each test, so the mapper has to accept the same kind again within one process.
  void SetUp() override { core::UnifiedObjectIdMapper::registerKind<core::TemporaryObjectId>(); }

  // The guid is derived from the address: "+15550001" becomes "iMessage;-;+15550001", the form the
  // tests pass back in. Without a last-read time the default QDateTime is invalid and 0 is stored.
  std::int64_t addChat(const std::string& address, const QDateTime& lastRead = {}) {
    const auto handle = messages().addHandle({address});
    return messages().addChat(
        {.guid = "iMessage;-;" + address,
         .chatIdentifier = address,
         .handles = {handle},
         .lastReadMessageTimestamp = lastRead.isValid() ? messagesDate(lastRead) : 0});
  }
  // The counter runs across all chats of a test (M1, M2, ...), so guids do not collide. The guid
  // is also the text, and is returned to serve as a reply target.
  std::string addMessage(std::int64_t chat, const QDateTime& date, bool fromMe = false) {
    const auto guid = "M" + std::to_string(++_messages);
    messages().addMessage({.guid = guid,
                           .chats = {chat},
                           .date = messagesDate(date),
                           .text = guid,
                           .handleId = fromMe ? 0 : 1,
                           .isFromMe = fromMe,
                           .isSent = fromMe});
    return guid;
  }

 private:
  int _messages = 0;
};

TEST_F(TrivaneTest, WithoutAGrantNothingOpens) {
  sim.panel.choice = std::nullopt;
  auto trivane = make();
  try {
    await(trivane->init());
    // FAIL leaves the test body at once, so the checks below run only after the expected error.
    FAIL() << "opened without a grant";
  } catch (const core::Error& error) {
    EXPECT_STREQ(error.what(),
                 "Failed to get Messages database path: Failed to get Messages database path - "
                 "access denied");
  }
  // The grant has to be settled before the local database is created, so a refusal leaves no file
  // behind.
  EXPECT_FALSE(QFileInfo::exists(localDb()));
  EXPECT_THROW(await(trivane->getChats({})), core::StateError);
  EXPECT_THROW(await(trivane->markDone("iMessage;-;a@b.com")), core::StateError);
  EXPECT_TRUE(runs().isEmpty());
  EXPECT_EQ(focus.count(), 0);
}

TEST_F(TrivaneTest, StartingOpensBothDatabasesStartsMessagesAndFocusesTheAppOnce) {
  // Set before started(), because the script runs during the start.
  injectFailure(1, "execution error: Messages got an error: Not authorized. (-1743)");
  auto trivane = started();
  EXPECT_TRUE(QFileInfo::exists(localDb()));
  EXPECT_EQ(runs().size(), 1) << "a refused start script does not stop the start";
  EXPECT_EQ(focus.count(), 1);
  EXPECT_EQ(await(trivane->getChats({})).count, 0);
  EXPECT_THROW(await(trivane->init()), core::StateError);
  EXPECT_EQ(focus.count(), 1);

  // Without any script runner the start still opens the databases.
  qputenv(IMessageUtils::kOsascriptVariable, dir.file("none").toUtf8());
  auto another = make();
  await(another->init());
  // Both objects report to the same counter, so 2 means one more focus for the second start.
  EXPECT_EQ(focus.count(), 2);
}

TEST_F(TrivaneTest, DoneTimesAndUnreadCounts) {
  // With no last-read time and no own message, the done time falls back to local midnight of
  // 1970-01-01 and both messages are unread.
  const auto untouched = addChat("+15550001");
  addMessage(untouched, kMorning);
  addMessage(untouched, kMorning.addSecs(60));

  // The user's own message marks everything before it read.
  const auto answered = addChat("+15550002", kMorning);
  // The own message at +60 beats the last-read time at +0, so the one at +30 counts as read and
  // only +120 is unread.
  addMessage(answered, kMorning.addSecs(30));
  addMessage(answered, kMorning.addSecs(60), true);
  addMessage(answered, kMorning.addSecs(120));

  // A later last-read time than the newest read-like message wins.
  const auto readLater = addChat("+15550003", kMorning.addSecs(600));
  addMessage(readLater, kMorning.addSecs(60), true);
  addMessage(readLater, kMorning.addSecs(300));

  const auto markedDone = addChat("+15550004");
  addMessage(markedDone, kMorning);

  auto trivane = started();
  await(trivane->markDone("iMessage;-;+15550004"));
  // Dated five seconds ahead so that it falls after the done time, which is taken from the clock.
  addMessage(markedDone, QDateTime::currentDateTimeUtc().addSecs(5));

  const auto page = await(trivane->getChats({}));
  ASSERT_EQ(page.items.size(), 4u);
  std::map<QString, std::pair<QDateTime, std::int64_t>> chats;
  for (const auto& chat : page.items)
    chats[chat.guid] = {*chat.lastDoneMessageTimestamp, *chat.unreadCount};

  const QDateTime localMidnight1970(QDate(1970, 1, 1), QTime(0, 0), Qt::LocalTime);
  EXPECT_EQ(chats["iMessage;-;+15550001"], std::make_pair(localMidnight1970, std::int64_t{2}));
  EXPECT_EQ(chats["iMessage;-;+15550002"], std::make_pair(kMorning.addSecs(60), std::int64_t{1}));
  EXPECT_EQ(chats["iMessage;-;+15550003"], std::make_pair(kMorning.addSecs(600), std::int64_t{0}));
  // The done time is the moment of the call, so it can only be bounded, not compared exactly.
  EXPECT_EQ(chats["iMessage;-;+15550004"].second, 1);
  EXPECT_GT(chats["iMessage;-;+15550004"].first, kMorning);
}

TEST_F(TrivaneTest, ParticipantsOfAnUnknownChatAreAnEmptyPage) {
  addChat("+15550001");
  auto trivane = started();
  const auto unknown =
      await(trivane->getParticipants({.chatGuid = "iMessage;-;nobody", .limit = 10}));
  EXPECT_TRUE(unknown.items.empty());
  EXPECT_EQ(unknown.count, 0);
  const auto known =
      await(trivane->getParticipants({.chatGuid = "iMessage;-;+15550001", .limit = 10}));
  ASSERT_EQ(known.items.size(), 1u);
  EXPECT_EQ(known.items[0].id, "+15550001");
}

TEST_F(TrivaneTest, TemporaryMessagesWaitForTheStartAndLoseAGoneReplyTarget) {
  const auto chat = addChat("+15550001");
  const auto kept = QString::fromStdString(addMessage(chat, kMorning));
  const QString guid = "iMessage;-;+15550001";
  const TemporaryMessageModel answer{.temporaryMessageId = core::TemporaryObjectId::generate(),
                                     .chatGuid = guid,
                                     .messageText = "answer",
                                     .date = kMorning.addSecs(60),
                                     .replyMessageGuid = kept};
  // The copy needs its own id; only the reply target is meant to differ.
  auto orphan = answer;
  orphan.temporaryMessageId = core::TemporaryObjectId::generate();
  orphan.replyMessageGuid = "GONE";
  {
    // A separate client writes the rows and is gone at the end of the block, before Trivane opens
    // the same file.
    LocalImessageDbClient client(localDb().toStdString());
    await(client.init());
    TemporaryMessagesDS rows(client);
    await(rows.addTemporaryMessage(answer));
    await(rows.addTemporaryMessage(orphan));
  }

  auto trivane = make();
  std::optional<std::vector<TemporaryMessageModel>> loaded;
  // The lambda captures nothing: a coroutine keeps its parameters, but not the closure it was
  // called on.
  auto load = [](Trivane& t, QString chatGuid,
                 std::optional<std::vector<TemporaryMessageModel>>* out) -> QCoro::Task<> {
    *out = co_await t.getTemporaryMessages(chatGuid);
  };
  // A QCoro task runs at once up to its first suspension, so the request is already waiting when
  // init() is called.
  auto loading = load(*trivane, guid, &loaded);
  pumpEvents(std::chrono::milliseconds(50));
  EXPECT_FALSE(loaded) << "answered before the start";

  await(trivane->init());
  waitUntil([&] { return loaded.has_value(); });
  ASSERT_EQ(loaded->size(), 2u);
  EXPECT_EQ((*loaded)[0].temporaryMessageId, answer.temporaryMessageId);
  ASSERT_TRUE((*loaded)[0].replyMessage);
  EXPECT_EQ((*loaded)[0].replyMessage->guid, kept);
  // The row with the missing target is still delivered, only without a reply message.
  EXPECT_EQ((*loaded)[1].replyMessage, std::nullopt);
}

}  // namespace
}  // namespace lumra::imessage
