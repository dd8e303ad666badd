/*
 * Checks the chat, message and participant queries against Messages databases that each test
 * writes for itself. A MessagesFixture fills a file in a temporary directory, and the queries read
 * it through a connection of their own, so rows reach them by way of the file, even those written
 * after that connection opened. Builders hand back the guids and row ids they made, and the
 * expectations are put in terms of these. Two tests follow a ChatsOrder from page to page across
 * commits, and the last one holds chatsPage against baselineChatsPage.
 */
#include "imessage/db_queries/messages_queries.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "baseline_chats_page.h"
#include "imessage/db_queries/attachments_queries.h"
#include "imessage/db_queries/chats_queries.h"
#include "imessage/db_queries/participants_queries.h"
#include "support/test_support.h"
#include "testing/messages_fixture/lifelike_chats.h"
#include "testing/messages_fixture/messages_scenarios.h"

namespace lumra::imessage {
namespace {

using testing::MessagesFixture;

// A fixed UTC moment, so that neither the clock nor the time zone of the machine moves an expected
// date; other rows are placed by their distance from it.
const QDateTime kStart(QDate(2024, 3, 1), QTime(9, 0), Qt::UTC);

// Keeps the order of the page, so that comparing with a list checks the sequence as well as the
// content.
QStringList guidsOf(const std::vector<MessageModel>& messages) {
  QStringList guids;
  for (const auto& message : messages) guids << message.guid;
  return guids;
}

QStringList qt(const std::vector<std::string>& guids) {
  QStringList list;
  for (const auto& guid : guids) list << QString::fromStdString(guid);
  return list;
}

// Gives each test a new, empty directory and database, so no test sees the rows of another.
class QueriesTest : public ::testing::Test {
 protected:
  // Opens a new connection on each call. It is read-only, so the queries under test have to manage
  // without writing.
  core::db::Connection reader() {
    return core::db::Connection::open(path, core::db::OpenMode::readOnly);
  }
  // The order of these three members matters: the path is made from the directory and the fixture
  // opens the path. Destruction runs the other way, so the fixture is gone before its directory.
  testing::TempDir dir;
  std::string path = dir.file("chat.db").toStdString();
  MessagesFixture fixture{path};
};

TEST_F(QueriesTest, TwinsAreOneChatInTheListAndMergedInTheMessages) {
  const auto twins = testing::addTwinChats(fixture, "+15550100", kStart);
  // With false no iMessage twin is made, and the later start puts this chat ahead of the twins in
  // the listing.
  const auto smsOnly = testing::addTwinChats(fixture, "+15550200", kStart.addDays(1), false);
  auto db = reader();

  QStringList listed;
  for (const auto& chat : ChatsQueries::getChats(db, {}).items) listed << chat.guid;
  // Newest last message first; the SMS chat stands alone when no iMessage twin exists.
  EXPECT_EQ(listed, QStringList({"SMS;-;+15550200", "iMessage;-;+15550100"}));

  // Only the iMessage guid is asked for, yet the messages of both twins are expected. The builder
  // lists them oldest first and a page starts with the newest, hence the reversal.
  auto page = MessagesQueries::getMessages(db, {.chatGuid = "iMessage;-;+15550100"});
  auto expected = qt(twins.messageGuids);
  std::reverse(expected.begin(), expected.end());
  EXPECT_EQ(guidsOf(page.items), expected);

  // Of a pair of twins only the iMessage guid leads to a row; the guid of the SMS twin finds
  // nothing, while an SMS chat without a twin is found by its own.
  EXPECT_EQ(ChatsQueries::getChatRowIdByGuid(db, "iMessage;-;+15550100"), twins.imessageChat);
  EXPECT_EQ(ChatsQueries::getChatRowIdByGuid(db, "SMS;-;+15550100"), std::nullopt);
  EXPECT_EQ(ChatsQueries::getChatRowIdByGuid(db, "SMS;-;+15550200"), smsOnly.smsChat);
}

TEST_F(QueriesTest, ChatsCarryTheirLastMessageAndParticipants) {
  const auto group =
      testing::addGroupChat(fixture, "iMessage;+;chat1", {"+15550300", "ann@example.com"}, kStart);
  auto db = reader();
  // "chat1" is just the end of the guid, so it matches with globGuid set. Without it the guid has
  // to match as a whole, and the same text finds no chat.
  auto chats = ChatsQueries::getChats(db, {.chatGuid = "chat1", .globGuid = true}).items;
  ASSERT_EQ(chats.size(), 1u);
  EXPECT_TRUE(chats[0].isGroup());
  // The row that records the renaming of the group counts as its last message.
  EXPECT_EQ(chats[0].lastMessage->guid.toStdString(), group.renameGuid);
  ASSERT_TRUE(chats[0].participants);
  EXPECT_EQ(chats[0].participants->size(), 2u);
  EXPECT_TRUE(ChatsQueries::getChats(db, {.chatGuid = "chat1"}).items.empty());

  // Only the listed columns may name the order.
  testing::addGroupChat(fixture, "iMessage;+;chat2", {"+15550301"}, kStart.addDays(-1));
  // The order by last message date is switched off here, as otherwise it would decide and not the
  // column under test.
  auto ordered = [&](QString orderBy) {
    QStringList guids;
    for (const auto& chat : ChatsQueries::getChats(db, {.withParticipants = false,
                                                       .withLastMessage = false,
                                                       .orderBy = orderBy,
                                                       .orderByLastMessageDate = false})
                                .items)
      guids << chat.guid;
    return guids;
  };
  // The space at the end does not keep the column from being recognised. The order is descending:
  // chat2 comes before chat1.
  EXPECT_EQ(ordered("chat.guid "), QStringList({"iMessage;+;chat2", "iMessage;+;chat1"}));
  // Text that is no listed column must neither reach the SQL nor fail: the listing comes out as
  // for chat.ROWID.
  EXPECT_EQ(ordered("chat.guid; DROP TABLE chat"), ordered("chat.ROWID"));
}

// Pages of one listing share the order read for the first; a commit in between, or other chats
// asked for, reads it again.
TEST_F(QueriesTest, PagesFollowTheNewestMessagesWithEqualDatesInRowOrder) {
  // Guids sorted against the rows' order, so that an index over the guids orders them otherwise.
  std::vector<std::int64_t> chats;
  for (const char* guid : {"iMessage;-;+15550703", "iMessage;-;+15550702", "iMessage;-;+15550701"})
    chats.push_back(fixture.addChat({.guid = guid, .chatIdentifier = guid}));
  int made = 0;
  // The counter keeps the guids distinct; the chat and the date are all that a caller has to
  // choose.
  const auto message = [&](std::int64_t chat, const QDateTime& date) {
    fixture.addMessage({.guid = "ordered-" + std::to_string(made++),
                        .chats = {chat},
                        .date = testing::messagesDate(date),
                        .text = "hi"});
  };
  for (const auto chat : chats) message(chat, kStart);
  auto db = reader();
  // Carries the order from one page to the next, which is why every call below is given this same
  // object.
  ChatsOrder order;
  // Reads at most two chats from the offset on and shortens each guid to what follows the plus
  // sign. A guid passed in is matched as a fragment and stands for a listing of other chats.
  const auto page = [&](std::int64_t offset, std::optional<QString> guid = std::nullopt) {
    QStringList guids;
    for (const auto& chat : ChatsQueries::getChats(db,
                                                   {.chatGuid = guid,
                                                   .globGuid = true,
                                                   .withParticipants = false,
                                                   .withLastMessage = false,
                                                   .offset = offset,
                                                   .limit = 2},
                                                   order)
                                .items)
      guids << chat.guid.section('+', 1);
    return guids;
  };

  // All three dates are equal, so the rows decide: 703 was added first and 701 last, although
  // sorting by guid would turn them round.
  EXPECT_EQ(page(0), QStringList({"15550703", "15550702"}));
  EXPECT_EQ(page(2), QStringList({"15550701"}));
  // chats[2] is the chat ending in 701. One minute later than the rest, it has to lead the next
  // page, even though the order was already read once.
  message(chats[2], kStart.addSecs(60));
  EXPECT_EQ(page(0), QStringList({"15550701", "15550703"})) << "after another connection wrote";
  EXPECT_EQ(page(0, "0702"), QStringList({"15550702"})) << "for other chats";
  EXPECT_EQ(page(0, "0701"), QStringList({"15550701"}));
  // Back to the listing of all chats, whose order is now 701, 703, 702. Offset 1 skips 701; an
  // order kept from the "0701" listing would have held a single chat.
  EXPECT_EQ(page(1), QStringList({"15550703", "15550702"}));
}

// The order a listing keeps across other connections' commits is the one a new listing reads,
// whatever the commit changed, for the pages read before it and after.
TEST(ChatsOrderTest, ACommitLeavesTheOrderANewListingWouldRead) {
  // What a case may change: the fixture to add rows, the writer to delete or update them, and the
  // row ids by letter, so that a case can simply speak of chat 'A'.
  struct World {
    MessagesFixture& fixture;
    core::db::Connection& writer;
    std::map<char, std::int64_t> chats;
    std::map<char, std::int64_t> newest;  // each chat's newest message
    int made = 0;
    // Minutes count from kStart and may be negative. The map takes the row written last, whatever
    // its date, so the messages of one chat have to be added oldest first.
    void message(char chat, int minutes) {
      newest[chat] =
          fixture.addMessage({.guid = "m" + std::to_string(made++),
                              .chats = {chats.at(chat)},
                              .date = testing::messagesDate(kStart.addSecs(60 * minutes)),
                              .text = "hi"});
    }
  };
  // The change runs between two listings made with the same ChatsOrder; expected holds the letters
  // of the second one, from the newest chat to the oldest.
  struct Case {
    const char* name;
    std::function<void(World&)> change;
    std::string expected;
    bool withArchived = true;
  };
  const Case cases[] = {
      {"a new message moves its chat up", [](World& w) { w.message('D', 10); }, "DABC"},
      {"a deleted newest message moves its chat down",
       [](World& w) {
         // The join row goes as well as the message. A is left with its message at -5 minutes,
         // older than D's at 0, and so drops from first place to last.
         w.writer.execute("DELETE FROM chat_message_join WHERE message_id = ?", w.newest['A']);
         w.writer.execute("DELETE FROM message WHERE ROWID = ?", w.newest['A']);
       },
       "BCDA"},
      {"a new chat joins",
       [](World& w) {
         // The guid ends in the letter because the listing is read back by last letters. At 20
         // minutes E is newer than A at 3, so it comes first.
         w.chats['E'] = w.fixture.addChat({.guid = "iMessage;-;E", .chatIdentifier = "E"});
         w.message('E', 20);
       },
       "EABCD"},
      {"a deleted chat leaves",
       [](World& w) {
         w.writer.execute("DELETE FROM chat_message_join WHERE chat_id = ?", w.chats['B']);
         w.writer.execute("DELETE FROM chat WHERE ROWID = ?", w.chats['B']);
       },
       "ACD"},
      {"an archived chat leaves a listing without them",
       [](World& w) {
         // This case alone lists without archived chats. No chat is archived at the start, so its
         // first listing is still ABCD.
         w.writer.execute("UPDATE chat SET is_archived = 1 WHERE ROWID = ?", w.chats['A']);
       },
       "BCD", false},
  };
  // Each case gets a database of its own, so that one change cannot shift the starting order of
  // the next.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempDir dir;
    const auto path = dir.file("chat.db").toStdString();
    MessagesFixture fixture(path);
    auto writer = core::db::Connection::open(path);
    World world{fixture, writer};
    // A's older message is its newest once the newest goes.
    for (const char chat : {'A', 'B', 'C', 'D'}) {
      const auto guid = std::string("iMessage;-;") + chat;
      world.chats[chat] = fixture.addChat({.guid = guid, .chatIdentifier = guid});
    }
    world.message('A', -5);
    // 'D' - chat spreads the newest messages: A at 3 minutes, B at 2, C at 1 and D at 0, which
    // makes the order ABCD. A's older message had to be added before this, or newest['A'] would
    // name the wrong row.
    for (const char chat : {'A', 'B', 'C', 'D'}) world.message(chat, 'D' - chat);
    auto db = core::db::Connection::open(path, core::db::OpenMode::readOnly);
    // Lives through both listings of a case, so the second one starts from whatever the first left
    // in it.
    ChatsOrder order;
    // Reads pages of two until one comes back short. Four chats take three reads of 2, 2 and 0;
    // three chats take two, of 2 and 1.
    const auto listed = [&] {
      std::string letters;
      for (std::int64_t offset = 0;; offset += 2) {
        const auto page = ChatsQueries::getChats(db,
                                                 {.withParticipants = false,
                                                  .withArchived = c.withArchived,
                                                  .withLastMessage = false,
                                                  .offset = offset,
                                                  .limit = 2},
                                                 order)
                              .items;
        for (const auto& chat : page) letters += chat.guid.back().toLatin1();
        if (page.size() < 2) return letters;
      }
    };
    // Besides checking the setup, this fills the order before the change. Without it the second
    // listing would read everything anew and show nothing about a kept order.
    ASSERT_EQ(listed(), "ABCD");
    c.change(world);
    EXPECT_EQ(listed(), c.expected);
  }
}

TEST_F(QueriesTest, PagesSkipDeletedMessagesAndBrokenAttachments) {
  const auto twins = testing::addTwinChats(fixture, "+15550400", kStart);
  const auto attachments = testing::addAttachments(fixture, twins.imessageChat,
                                                   twins.imessageHandle, kStart.addSecs(3600));
  // A join row without a message, dated a day after the start and so newer than the rest: if it
  // counted, it would take the top of the page.
  const auto orphan = testing::addOrphanJoinRow(fixture, twins.imessageChat, kStart.addDays(1));
  auto db = reader();

  // With a limit of 1 the orphan must not use up the only place; the newest real message has to
  // fill it.
  auto newest = MessagesQueries::getMessages(db, {.chatGuid = "iMessage;-;+15550400", .limit = 1});
  ASSERT_EQ(newest.items.size(), 1u);
  EXPECT_EQ(newest.items[0].guid.toStdString(), attachments.missingTransferName);

  auto all = MessagesQueries::getMessages(db, {.chatGuid = "iMessage;-;+15550400"});
  // The messages of the twins and the four with attachments, but not the orphan.
  EXPECT_EQ(all.items.size(), twins.messageGuids.size() + 4);
  EXPECT_FALSE(guidsOf(all.items).contains(QString::fromStdString(orphan)));
  // Items count back from the newest, so this is the message found with the limit of 1. It stays
  // in the page and keeps a single attachment, report.pdf.
  const auto& mixed = all.items[0];
  ASSERT_TRUE(mixed.attachments);
  ASSERT_EQ(mixed.attachments->size(), 1u);
  EXPECT_EQ(mixed.attachments->front().transferName, "report.pdf");
  EXPECT_EQ(all.items[3].attachments->front().attachmentType(), "image");
  EXPECT_EQ(all.items[2].attachments->front().attachmentType(), "audio");
  // Handles of incoming messages are loaded; the user's own have none.
  EXPECT_EQ(all.items[0].handle->id, "+15550400");
}

TEST_F(QueriesTest, PagesAroundAnAnchor) {
  const auto twins = testing::addTwinChats(fixture, "+15550500", kStart);
  auto db = reader();
  const QString chat = "iMessage;-;+15550500";
  // The guids run from oldest to newest, so index 2 has 0 and 1 before it. The anchor itself
  // belongs to neither side.
  const auto anchor = QString::fromStdString(twins.messageGuids[2]);
  EXPECT_EQ(
      guidsOf(MessagesQueries::getMessages(db, {.chatGuid = chat, .olderThanGuid = anchor}).items),
      QStringList({QString::fromStdString(twins.messageGuids[1]),
                   QString::fromStdString(twins.messageGuids[0])}));
  // Of the messages after the anchor, a limit of 1 gives the newest, index 4, and not index 3 next
  // to the anchor.
  EXPECT_EQ(
      MessagesQueries::getMessages(db, {.chatGuid = chat, .limit = 1, .newerThanGuid = anchor})
          .items[0]
          .guid.toStdString(),
      twins.messageGuids[4]);
  // An anchor that cannot be found gives an empty page; ignoring it would return the newest
  // messages as if no anchor had been asked for.
  EXPECT_TRUE(MessagesQueries::getMessages(db, {.chatGuid = chat, .olderThanGuid = "unknown"})
                  .items.empty());
  EXPECT_EQ(MessagesQueries::getMessages(db, {.chatGuid = chat, .order = "asc"})
                .items[0]
                .guid.toStdString(),
            twins.messageGuids[0]);
}

TEST_F(QueriesTest, ThreadsAndReactions) {
  const auto group = testing::addGroupChat(fixture, "iMessage;+;chat3", {"+15550600"}, kStart);
  const auto thread =
      testing::addThread(fixture, group.chatId, group.memberHandles[0], kStart.addSecs(60));
  const auto tapbacks = testing::addTapbacks(fixture, group.chatId, group.memberHandles[0],
                                             thread.originator, kStart.addSecs(120));
  auto db = reader();

  auto reply = MessagesQueries::getMessageByGuid(db, QString::fromStdString(thread.replies[1]));
  ASSERT_TRUE(reply);
  // Read before the user's own reaction is added further down, so that row is not among the
  // reactions counted at the end.
  auto page = MessagesQueries::getMessages(db, {.chatGuid = "iMessage;+;chat3"});
  const auto replyInPage = std::find_if(page.items.begin(), page.items.end(), [&](auto& m) {
    return m.guid.toStdString() == thread.replies[1];
  });
  // Has to stop the test when the reply is missing, since the iterator is dereferenced next.
  ASSERT_NE(replyInPage, page.items.end());
  ASSERT_TRUE(replyInPage->threadOriginatorMessage.value);
  // A reply in a page brings along the message it answers, complete with text and sender, so no
  // second query is needed to show it.
  EXPECT_EQ(replyInPage->threadOriginatorMessage.value->universalText(), "Who brings the cake?");
  EXPECT_EQ(replyInPage->threadOriginatorMessage.value->handle->id, "+15550600");

  const auto originator = QString::fromStdString(thread.originator);
  // Only the user's own rows confirm what the user did: the thread's reply from the member at
  // +62 s and the member's tapbacks count for nothing.
  EXPECT_TRUE(MessagesQueries::hasReplyOnMessage(db, originator, kStart));
  // The user's reply is no later than +61 s, so it no longer counts. The member's reply at +62 s
  // would fit the time but has the wrong sender.
  EXPECT_FALSE(MessagesQueries::hasReplyOnMessage(db, originator, kStart.addSecs(61)));
  // Gives the user one reaction of their own, at +130 s with code 2000 and the "p:0/" prefix. The
  // cases below differ from it in time, code or prefix.
  fixture.addMessage({.guid = "my-love",
                      .chats = {group.chatId},
                      .date = testing::messagesDate(kStart.addSecs(130)),
                      .text = "Loved “Who brings the cake?”",
                      .isFromMe = true,
                      .associatedMessageGuid = "p:0/" + thread.originator,
                      .associatedMessageType = 2000});
  // Each row asks whether the user reacted with the code after the start. The start is exclusive:
  // a reaction at +130 s is found from kStart but not from +130 s.
  const struct {
    QDateTime start;
    int code;
    bool found;
  } confirmations[] = {
      {kStart, 2000, true},  {kStart.addSecs(130), 2000, false},  // not later than the start
      {kStart, 3000, false},                                      // removed by the member only
      {kStart, 2006, false},                                      // the member's emoji
      {kStart, 2001, false},  // the user's like, but on "bp:", not "p:0/"
  };
  for (const auto& r : confirmations) {
    EXPECT_EQ(MessagesQueries::hasReactionOnMessage(db, r.start, r.code, originator), r.found)
        << r.code << " after " << r.start.toString(Qt::ISODate).toStdString();
  }

  // Every reaction row of the page decodes to its reaction.
  int reactions = 0;
  // has_value() adds 1 for a row that decodes and 0 for one that does not, so a reaction row that
  // failed to decode would bring the sum below six.
  for (const auto& message : page.items) reactions += message.reaction().has_value();
  EXPECT_EQ(reactions, 6);
  (void)tapbacks;
}

TEST_F(QueriesTest, CountsAndReadTimesInWholeMilliseconds) {
  const auto group = testing::addGroupChat(fixture, "iMessage;+;chat4", {"+15550700"}, kStart);
  // The 999 milliseconds put the bound at the last millisecond of a second, where dropping or
  // rounding the fraction would change the counts.
  const auto bound = kStart.addDays(1).addMSecs(999);
  testing::addMillisecondDates(fixture, group.chatId, group.memberHandles[0], bound);
  auto db = reader();
  EXPECT_EQ(MessagesQueries::getMessagesCountAfterDate(db, "iMessage;+;chat4", bound), 1);
  // One millisecond earlier the count goes from 1 to 2: a message in the very millisecond of the
  // bound is not after it, but is after the millisecond before.
  EXPECT_EQ(MessagesQueries::getMessagesCountAfterDate(db, "iMessage;+;chat4", bound.addMSecs(-1)),
            2);
  EXPECT_EQ(MessagesQueries::getMessagesCountAfterDate(db, "iMessage;+;unknown", bound), 0);
  // The group's own message and its rename row count as read; the later ones are unread.
  EXPECT_EQ(MessagesQueries::getLastReadMessageTimestamp(db, "iMessage;+;chat4", std::nullopt),
            kStart.addSecs(2));
  // The last argument is an exclusive lower bound. The newest read row is at +2 s exactly, so
  // nothing is left.
  EXPECT_EQ(MessagesQueries::getLastReadMessageTimestamp(db, "iMessage;+;chat4", kStart.addSecs(2)),
            std::nullopt);
}

TEST_F(QueriesTest, ExactAddressLookUp) {
  const auto twins = testing::addTwinChats(fixture, "+15550800", kStart);
  testing::addGroupChat(fixture, "iMessage;+;chat5", {"+15550800", "zoe@example.com"}, kStart);
  testing::addGroupChat(fixture, "iMessage;+;chat6", {"bob@example.com"}, kStart);
  const auto smsOnly = testing::addTwinChats(fixture, "+15550900", kStart, false);
  auto db = reader();
  auto lookUp = [&](QStringList addresses) {
    return ParticipantsQueries::getChatGuidWithExactHandleIds(db, addresses);
  };
  // The address is also in chat5, but that group has a second member; only a chat with exactly
  // these addresses matches. Of the twins the iMessage guid is returned.
  EXPECT_EQ(lookUp({"+15550800"}), "iMessage;-;+15550800");
  EXPECT_EQ(lookUp({"+15550900"}), "SMS;-;+15550900");
  // The addresses are given in another order than the group was built with, and the order must not
  // matter.
  EXPECT_EQ(lookUp({"zoe@example.com", "+15550800"}), "iMessage;+;chat5");
  EXPECT_EQ(lookUp({"bob@example.com"}), std::nullopt);  // only a group holds bob alone
  EXPECT_EQ(lookUp({"zoe@example.com"}), std::nullopt);
  // A known address does not make up for an unknown one: the whole set has to match.
  EXPECT_EQ(lookUp({"+15550800", "nobody@example.com"}), std::nullopt);
  EXPECT_EQ(lookUp({}), std::nullopt);
  EXPECT_EQ(ParticipantsQueries::getHandleById(db, "+15550800")->id, "+15550800");
  EXPECT_EQ(ParticipantsQueries::getHandleById(db, "+15559999"), std::nullopt);
  (void)smsOnly;
}

TEST_F(QueriesTest, ParticipantsPages) {
  const auto group = testing::addGroupChat(
      fixture, "iMessage;+;chat7", {"a@example.com", "b@example.com", "c@example.com"}, kStart);
  auto db = reader();
  // Skipping two of the three members leaves one, while count still gives the size of the whole
  // group.
  auto page = ParticipantsQueries::getParticipants(db, group.chatId, 2, 2);
  EXPECT_EQ(page.count, 3);
  ASSERT_EQ(page.items.size(), 1u);
  // No handle has the id 9999. It is missing from the items, but count still includes it, being
  // the number of ids asked for.
  auto byIds = ParticipantsQueries::getParticipantsByIds(db, {group.memberHandles[0], 9999});
  EXPECT_EQ(byIds.count, 2);
  EXPECT_EQ(byIds.items.size(), 1u);
  EXPECT_TRUE(ParticipantsQueries::getParticipantsByIds(db, {}).items.empty());
}

// Every message of a database with every scenario decodes to a record.
TEST_F(QueriesTest, EveryScenarioMessageDecodes) {
  testing::addAllScenarios(fixture);
  auto db = reader();
  std::size_t total = 0;
  for (const auto& chat : ChatsQueries::getChats(db, {}).items) {
    // Twins are listed as one chat with the messages of both, so the sum takes each message once.
    // One left out or returned under two chats would make it differ from the table's own count.
    total += MessagesQueries::getMessages(db, {.chatGuid = chat.guid}).items.size();
  }
  auto count = db.query("SELECT COUNT(*) FROM message");
  count.step();
  EXPECT_EQ(static_cast<std::int64_t>(total), count.get<std::int64_t>(0));
}

}  // namespace
}  // namespace lumra::imessage

namespace lumra::imessage {
namespace {

// Every page of a varied database, read as first written and as now: the same chats in the same
// order, with the same last message, done time and unread count.
TEST(ChatsPageTest, ThePageReadThroughTheJoinsIndexMatchesTheFirstOne) {
  lumra::testing::TempDir dir;
  lumra::testing::MessagesFixture fixture(dir.file("chat.db").toStdString());
  lumra::testing::addAllScenarios(fixture);
  const auto now = QDateTime::currentDateTimeUtc();
  lumra::testing::addLifelikeChats(fixture, now.addSecs(-600));
  // One chat with far more messages than the others, so that finding its last message and unread
  // count has many rows to go through.
  lumra::testing::addLongChat(fixture, "+15550199", 300, now);
  auto reader = core::db::Connection::open(fixture.path(), core::db::OpenMode::readOnly);

  int chats = 0;
  // Walks both listings in steps of ten up to the first empty page.
  for (std::int64_t offset = 0;; offset += 10) {
    const auto page = chatsPage(reader, offset, 10);
    const auto baseline = baselineChatsPage(reader, offset, 10);
    // Stops the test on a difference, because the inner loop uses the same index for both pages.
    // Equal sizes also mean that both listings end together.
    ASSERT_EQ(page.size(), baseline.size());
    if (page.empty()) break;
    for (std::size_t i = 0; i < page.size(); ++i) {
      SCOPED_TRACE(page[i].guid.toStdString());
      EXPECT_EQ(page[i].guid, baseline[i].guid);
      EXPECT_EQ(page[i].lastMessage.has_value(), baseline[i].lastMessage.has_value());
      // A last message on one side only has been reported by the line before; the guard keeps the
      // comparison from reading an empty optional.
      if (page[i].lastMessage && baseline[i].lastMessage) {
        EXPECT_EQ(page[i].lastMessage->guid, baseline[i].lastMessage->guid);
        EXPECT_EQ(page[i].lastMessage->attachments, baseline[i].lastMessage->attachments);
      }
      EXPECT_EQ(page[i].lastDoneMessageTimestamp, baseline[i].lastDoneMessageTimestamp);
      EXPECT_EQ(page[i].unreadCount, baseline[i].unreadCount);
      ++chats;
    }
  }
  // Guards against a pass on too little data: at least 31 chats must have been compared, which
  // takes four pages of ten.
  EXPECT_GT(chats, 30);
}

}  // namespace
}  // namespace lumra::imessage
