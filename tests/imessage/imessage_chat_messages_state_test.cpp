/*
 * Checks how IMessageChatMessagesState turns stored messages into the items of an open chat. A
 * test typically adds rows through the fixture, opens a state, then pages back with loadMore or
 * reads newer rows with syncMessages. shape() flattens the items to short strings so one
 * comparison covers content, order and grouping, while `announced` and `renames` collect what the
 * state reports outwards. Sends the user has begun also live in the local database, so some tests
 * compare the list with getTemporaryMessages or reopen the chat to act out a restart.
 */
#include <gtest/gtest.h>

#include "chat_messages_fixture.h"
#include "core/errors.h"
#include "imessage/chat_view/chat_message_for_suggestion.h"
#include "testing/messages_fixture/messages_scenarios.h"

namespace lumra::imessage {
namespace {

using lumra::testing::await;
using lumra::testing::waitUntil;

// Local time matters because day separators follow the local date. The offsets added to this 9:00
// start reach two hours at most, so they stay within the day.
const QDateTime kDay(QDate(2024, 3, 1), QTime(9, 0), Qt::LocalTime);
// Used as a done time that lies later than the messages the tests add.
const QDateTime kFarFuture(QDate(2100, 1, 1), QTime(0, 0), Qt::LocalTime);

// The list as short texts: message guids, "sep", "label", "sending:" / "unsent:" + text.
std::vector<std::string> shape(const IMessageChatMessagesState& state) {
  std::vector<std::string> out;
  for (const auto& item : state.items()) {
    // A trailing "~" marks a row with showProfileInfo off, one that carries on the run of the
    // sender below it.
    if (const auto* message = std::get_if<MessageChatItem>(&item)) {
      out.push_back(message->message->guid.toStdString() + (message->showProfileInfo ? "" : "~"));
    } else if (std::holds_alternative<DateSeparatorChatItem>(item)) {
      out.push_back("sep");
    } else if (std::holds_alternative<NewMessagesLabelChatItem>(item)) {
      out.push_back("label");
    } else if (const auto* sending = std::get_if<SendingMessageChatItem>(&item)) {
      out.push_back("sending:" + sending->text.toStdString());
    } else {
      // The last branch takes whatever is left for an unsent item; std::get throws if the variant
      // ever gains another kind.
      out.push_back("unsent:" + std::get<UnsentMessageChatItem>(item).text.toStdString());
    }
  }
  return out;
}

// A chat whose messages all count as seen, so no label stands in the list.
ChatModel seenChat(const QString& guid) {
  return {.guid = guid, .lastDoneMessageTimestamp = kFarFuture};
}

class IMessageChatMessagesStateTest : public ChatMessagesFixture {
 protected:
  std::string addTapback(const std::string& target, const QDateTime& date, int code,
                         bool fromMe = false) {
    // Codes below 3000 add a reaction and those from 3000 up remove one. The text only mimics what
    // such a row says; the link to the target is in the two associated fields, where its guid
    // follows "p:0/".
    return add(date, code < 3000 ? "Loved \u201Chi\u201D" : "Removed a heart from \u201Chi\u201D",
               fromMe, [&](testing::FixtureMessage& row) {
                 row.associatedMessageGuid = "p:0/" + target;
                 row.associatedMessageType = code;
               });
  }
  // Joins the batches in the order they arrived, so a test can count announcements over several
  // syncs.
  std::vector<QString> announcedGuids() const {
    std::vector<QString> guids;
    for (const auto& batch : announced)
      for (const auto& data : batch) guids.push_back(data.messageId.toNativeValueString());
    return guids;
  }
};

TEST_F(IMessageChatMessagesStateTest, AChatWithoutMessagesCompletesEmptyAndSyncsNothing) {
  auto state = open();
  EXPECT_TRUE(state->items().empty());
  // The outer optional being empty means there is no older page. A set key holds the guid from
  // which paging goes on.
  EXPECT_FALSE(state->nextPageKey()) << "the empty first page is the last one";
  // Completing the first load isn't enough to count as initialized: with no message read this
  // stays false, although the chat is done.
  EXPECT_FALSE(state->isInitialized());
  EXPECT_TRUE(state->isDone());

  // Without a listed message there is no cursor: a sync reads nothing, even what arrived.
  add(kDay, "later");
  await(state->syncMessages());
  EXPECT_TRUE(state->items().empty());
  EXPECT_TRUE(announced.empty());
}

TEST_F(IMessageChatMessagesStateTest, NeighboursShowTheProfileAfterTwoHoursOrAcrossMidnight) {
  // The loader is asked directly about models made in memory, so no rows are stored for this test.
  const MessagesLoaderToOlder loader({IMessageObjectId(chatGuid), *trivane, logger}, people);
  const auto message = [](QDateTime date, std::int64_t handleId, std::optional<bool> fromMe) {
    MessageModel m;
    m.date = date;
    m.handleId = handleId;
    m.isFromMe = fromMe;
    return m;
  };
  // Adding 1200 seconds gives 00:10 on the next day. Twenty minutes is far below the two-hour
  // limit, so in that case the date change alone brings the profile back.
  const QDateTime late(QDate(2024, 3, 1), QTime(23, 50), Qt::LocalTime);
  // The limit is inclusive: 7140 seconds keeps the run and 7200 breaks it. Equal handles aren't
  // enough for one sender, since an own message after an incoming one with handle 5 still breaks
  // the run, while two rows without a flag and with handle 0 stay together.
  struct Case {
    const char* name;
    MessageModel newer, older;
    bool showProfileInfo, isNewDay;
  } cases[] = {
      {"1 h 59 min", message(kDay.addSecs(7140), 5, false), message(kDay, 5, false), false, false},
      {"2 h", message(kDay.addSecs(7200), 5, false), message(kDay, 5, false), true, false},
      {"midnight", message(late.addSecs(1200), 5, false), message(late, 5, false), true, true},
      {"another sender", message(kDay.addSecs(60), 6, false), message(kDay, 5, false), true, false},
      {"own after incoming", message(kDay.addSecs(60), 5, true), message(kDay, 5, false), true,
       false},
      {"own run, absent flags", message(kDay.addSecs(60), 0, {}), message(kDay, 0, {}), false,
       false},
  };
  for (const auto& c : cases) {
    // The newer message goes first, and the answer describes that one, date included.
    const auto pair = loader.getMessagesPairParams(c.newer, c.older);
    EXPECT_EQ(pair.showProfileInfo, c.showProfileInfo) << c.name;
    EXPECT_EQ(pair.isNewDay, c.isNewDay) << c.name;
    EXPECT_EQ(pair.date, *c.newer.date) << c.name;
  }
}

TEST_F(IMessageChatMessagesStateTest, PagesWalkBackNewestFirstWithADaySeparatorAfterEachDay) {
  // The evening start puts b at 22:59 and c at 00:30 the next day. They are only 91 minutes apart,
  // so midnight, not the two-hour limit, separates them.
  const QDateTime evening(QDate(2024, 3, 1), QTime(21, 0), Qt::LocalTime);
  const auto a = add(evening, "a");
  const auto b = add(evening.addSecs(7140), "b");  // 1 h 59 min later
  const auto c = add(QDateTime(evening.date().addDays(1), QTime(0, 30), Qt::LocalTime), "c");
  auto state = open(seenChat(chatGuid));
  EXPECT_EQ(shape(*state), std::vector<std::string>{c}) << "the first load reads one message";
  EXPECT_TRUE(state->isInitialized());
  // The key is the guid of the oldest message read so far; the doubled optional tells "no more
  // pages" from a page with a key.
  EXPECT_EQ(state->nextPageKey(), std::optional(std::optional(QString::fromStdString(c))));

  // This page holds b and a. The separator for the newer day appears only now, when a message of
  // an earlier day has been read below it.
  loadMore(*state);
  EXPECT_EQ(shape(*state), (std::vector<std::string>{c, "sep", b + "~", a}));
  EXPECT_EQ(state->nextPageKey(), std::optional(std::optional(QString::fromStdString(a))));
  // Nothing is left to read, and that empty page is what ends the history: it closes the oldest
  // day with its separator and clears the key.
  loadMore(*state);
  EXPECT_EQ(shape(*state), (std::vector<std::string>{c, "sep", b + "~", a, "sep"}));
  EXPECT_FALSE(state->nextPageKey());
  // A separator carries the date of the item right above it, the oldest message of its day.
  EXPECT_EQ(dateOf(state->items()[1]), dateOf(state->items()[0]));
  EXPECT_EQ(dateOf(state->items()[4]), dateOf(state->items()[3]));
}

TEST_F(IMessageChatMessagesStateTest, ASyncReadsEveryNewMessageInOrderAndAnnouncesEachOnce) {
  const auto person = knownPerson("Ada");
  add(kDay, "before");
  auto state = open(seenChat(chatGuid));
  // The burst starts a minute after "before" and comes from the same handle.
  const auto burst = testing::addBurst(messages(), chatRow, handle, 40, kDay.addSecs(60));

  await(state->syncMessages());
  const auto listed = shape(*state);
  // Asserted rather than expected, because the loop below indexes into the list: 40 burst rows and
  // "before" make 41.
  ASSERT_EQ(listed.size(), 41u);
  // Entry 0 is burst[39] and entry 39 is burst[0]. Even burst[0] has the "~", since "before" is
  // its neighbour from the same sender.
  for (int i = 0; i < 40; ++i) EXPECT_EQ(listed[i], burst[39 - i] + "~") << "newest first";
  const auto guids = announcedGuids();
  ASSERT_EQ(guids.size(), 40u);
  // Announcements run the other way from the list, oldest first.
  for (int i = 0; i < 40; ++i) EXPECT_EQ(guids[i], QString::fromStdString(burst[i]));
  EXPECT_EQ(announced.front().front().senderName, person.displayName);
  EXPECT_FALSE(announced.front().front().isOutgoing);
  EXPECT_EQ(announced.front().front().text, "Burst message 0");
  // The last message id has moved to the end of the burst, so the next sync has nothing newer to
  // find.
  EXPECT_EQ(state->lastMessageId()->nativeValue(), QString::fromStdString(burst.back()));

  await(state->syncMessages());
  EXPECT_EQ(announcedGuids().size(), 40u) << "nothing twice";
  EXPECT_EQ(state->items().size(), 41u);
}

TEST_F(IMessageChatMessagesStateTest, MessagesOfTypeFiveAreSkippedBySyncsOnly) {
  const auto first = add(kDay, "first");
  auto state = open(seenChat(chatGuid));
  const auto hidden = add(kDay.addSecs(60), "hidden", false,
                          [](testing::FixtureMessage& row) { row.itemType = 0; });
  // The type is written straight to the table, after the insert and before the sync that has to
  // skip the row.
  messages().writer().execute("UPDATE message SET type = 5 WHERE guid = ?", hidden);
  const auto shown = add(kDay.addSecs(120), "shown");
  await(state->syncMessages());
  // With the hidden row left out, `shown` is paired with `first`, two minutes older and from the
  // same sender, hence the "~".
  EXPECT_EQ(shape(*state), (std::vector<std::string>{shown + "~", first}));
  EXPECT_EQ(announcedGuids(), std::vector<QString>{QString::fromStdString(shown)});

  // A new state reads the same rows by paging, which doesn't filter on the type, so the hidden
  // message is listed here.
  auto reopened = open(seenChat(chatGuid));
  loadMore(*reopened);
  // `shown` has no "~" this time: the first load listed it alone, and the page that follows
  // doesn't pair it again with what it brings.
  EXPECT_EQ(shape(*reopened), (std::vector<std::string>{shown, hidden + "~", first}));
}

TEST_F(IMessageChatMessagesStateTest, AnotherPersonsTapbackKeepsTheUsersTemporaryOnes) {
  const auto target = add(kDay, "hi");
  auto state = open(seenChat(chatGuid));
  const auto love = MessageReactionType{MessageReactionType::Kind::love};
  // The same reaction is made twice on purpose, so that only the token can tell the two apart.
  const auto first = state->addTemporaryReaction(QString::fromStdString(target), love);
  const auto second = state->addTemporaryReaction(QString::fromStdString(target), love);
  EXPECT_NE(first, second);

  add(kDay.addSecs(60), "Liked \u201Chi\u201D", false, [&](testing::FixtureMessage& row) {
    row.associatedMessageGuid = "p:0/" + target;
    row.associatedMessageType = 2001;
  });
  await(state->syncMessages());
  // Returns a copy, so `held` must be fetched again after each change to the reactions.
  const auto reactionsOf = [&] {
    return *state->reactions().value(QString::fromStdString(target));
  };
  auto held = reactionsOf();
  // Two temporary reactions and the stored one from the other person.
  ASSERT_EQ(held.size(), 3u);
  EXPECT_EQ(std::ranges::count_if(held, &MessageReactionModel::isTemporary), 2);
  EXPECT_EQ(std::ranges::count(held, QString(kAddress), &MessageReactionModel::reactedHandleId), 1);
  EXPECT_EQ(shape(*state), std::vector<std::string>{target}) << "a tapback is no row";

  // Only the reaction made with that token goes; its twin of the same kind stays.
  state->removeTemporaryReaction(QString::fromStdString(target), first);
  // The other person's reaction and the temporary one holding the second token remain.
  held = reactionsOf();
  ASSERT_EQ(held.size(), 2u);
  EXPECT_EQ(std::ranges::count(held, second, &MessageReactionModel::temporaryToken), 1);
}

TEST_F(IMessageChatMessagesStateTest, ARemovalLeavesTheSenderNoneUntilALaterAdd) {
  const auto target = add(kDay, "hi");
  addTapback(target, kDay.addSecs(60), 2000);
  // The guid is kept because the first load reads just this row and makes it the page key, though
  // it is never listed.
  const auto removal = addTapback(target, kDay.addSecs(120), 3000);
  auto state = open(seenChat(chatGuid));
  // The first load found only the removal: the list stays empty, but the key moves past it.
  EXPECT_TRUE(state->items().empty());
  EXPECT_TRUE(state->isInitialized());
  EXPECT_EQ(state->nextPageKey(), std::optional(std::optional(QString::fromStdString(removal))));

  loadMore(*state);
  EXPECT_EQ(shape(*state), std::vector<std::string>{target});
  const auto guid = QString::fromStdString(target);
  EXPECT_TRUE(state->reactions().value(guid)->empty())
      << "the older add read after the removal brings nothing back";

  // Dated after the removal, so this add counts, whereas the one at 60 seconds was overruled by
  // the removal at 120.
  addTapback(target, kDay.addSecs(180), 2000);
  await(state->syncMessages());
  ASSERT_EQ(state->reactions().value(guid)->size(), 1u);
  EXPECT_EQ(state->reactions().value(guid)->front().reactionType.kind,
            MessageReactionType::Kind::love);
}

TEST_F(IMessageChatMessagesStateTest, ARenameIsNoRowAndReachesTheCallbackWithItsDate) {
  const auto first = add(kDay, "first");
  auto state = open(seenChat(chatGuid));
  // The rename is a row without text, with item type 2 and the new title. The empty string passed
  // to `add` is replaced by no text at all.
  add(kDay.addSecs(60), "", false, [](testing::FixtureMessage& row) {
    row.text = std::nullopt;
    row.itemType = 2;
    row.groupTitle = "Weekend trip";
  });
  await(state->syncMessages());
  EXPECT_EQ(shape(*state), std::vector<std::string>{first});
  ASSERT_EQ(renames.size(), 1u);
  EXPECT_EQ(renames[0].first, "Weekend trip");
  // The callback gets the date of the row, not the time of the sync.
  EXPECT_EQ(renames[0].second, kDay.addSecs(60));
}

TEST_F(IMessageChatMessagesStateTest, AnOwnMessageConfirmsOnlyTheOldestPendingItemOfItsText) {
  add(kDay, "earlier");
  auto state = open(seenChat(chatGuid));
  const auto older = core::TemporaryObjectId::generate();
  const auto newer = core::TemporaryObjectId::generate();
  await(state->addSendingMessage(older, "hello", std::nullopt));
  await(state->addSendingMessage(newer, "hello", std::nullopt));
  // Taken after both sends began, so the rows added below are dated later than either of them.
  const auto now = QDateTime::currentDateTime();

  const auto theirs = add(now.addSecs(1), "hello");
  await(state->syncMessages());
  // Entry 0 is the incoming message, so the two pending items are at 1 and 2.
  EXPECT_EQ(shape(*state)[1], "sending:hello");
  EXPECT_EQ(shape(*state)[2], "sending:hello") << "another person's text confirms nothing";

  // The space at the end shows that the texts don't have to be identical for a send to be
  // confirmed.
  const auto mine = add(now.addSecs(2), "hello ", true);
  await(state->syncMessages());
  const auto listed = shape(*state);
  EXPECT_EQ(std::ranges::count(listed, "sending:hello"), 1);
  const auto kept = std::ranges::find_if(
      state->items(), [](const auto& item) { return temporaryItemOf(item) != nullptr; });
  // Both items have the same text, so the id is what proves that the earlier send was the one
  // confirmed.
  EXPECT_EQ(temporaryItemOf(*kept)->id, newer);
  // The local database runs one query at a time, in order: the deletion is in by now.
  const auto stored = await(trivane->getTemporaryMessages(chatGuid));
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored.front().temporaryMessageId, newer);
}

// The row that confirms a send takes the place of its item, so it is paired with what lay below
// that item: the user's own rows run on, another sender's break the run.
struct ConfirmedSendCase {
  const char* name;
  bool onlyFromMe;                 // who wrote the message listed before the send
  bool unsentBetween;              // an unsent item stands between it and the send
  std::vector<std::string> shape;  // "mine" and "only" stand for their guids
};

class ASendOlderThanEveryListedMessageStillSyncs
    : public IMessageChatMessagesStateTest,
      public ::testing::WithParamInterface<ConfirmedSendCase> {};

TEST_P(ASendOlderThanEveryListedMessageStillSyncs, AndItsRowIsPairedWithWhatLiesBelow) {
  const auto& c = GetParam();
  // The only message is dated after the send began (a clock ahead), so no listed message is
  // older than both: the sync reads on from the newest.
  const auto ahead = QDateTime::currentDateTime().addSecs(60);
  const auto only = add(ahead, "from the future", c.onlyFromMe);
  auto state = open(seenChat(chatGuid));
  // Failing an earlier send leaves an unsent item between the listed message and the new send.
  if (c.unsentBetween) {
    const auto earlier = core::TemporaryObjectId::generate();
    await(state->addSendingMessage(earlier, "earlier", std::nullopt));
    await(state->markMessageAsUnsent(earlier));
  }
  await(state->addSendingMessage(core::TemporaryObjectId::generate(), "ok", std::nullopt));
  // One second newer than the only listed message, so a sync that reads on from that message finds
  // it.
  const auto mine = add(ahead.addSecs(1), "ok", true);
  await(state->syncMessages());
  std::vector<std::string> expected;
  for (auto row : c.shape) {
    // Only the leading name is replaced, so "mine~" becomes the guid of `mine` followed by "~";
    // "unsent:earlier" matches neither name and stays.
    for (const auto& [name, guid] : {std::pair{"mine", mine}, std::pair{"only", only}})
      if (row.starts_with(name)) row.replace(0, std::string(name).size(), guid);
    expected.push_back(row);
  }
  EXPECT_EQ(shape(*state), expected);
}

// In the third case the message below is from someone else, yet "mine" has the "~": its neighbour
// is the unsent item, which is the user's own. The first case, without that item, shows the
// profile.
INSTANTIATE_TEST_SUITE_P(
    , ASendOlderThanEveryListedMessageStillSyncs,
    ::testing::Values(
        ConfirmedSendCase{"AfterAnotherSender", false, false, {"mine", "only"}},
        ConfirmedSendCase{"AfterTheUsersOwnWithinTheHour", true, false, {"mine~", "only"}},
        ConfirmedSendCase{"AboveAnUnsentItem", false, true, {"mine~", "unsent:earlier", "only"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(IMessageChatMessagesStateTest, AfterARestartAStoredSendShowsUnsentWithItsQuote) {
  // What `chat.db` shows of the send once the app is back: a message of its text, written by
  // the user or not, dated after the send was made or before it.
  struct Case {
    const char* name;
    std::optional<bool> fromMe;  // no such message when absent
    // Negative values date the message before the send.
    int secondsAfterTheSend = 0;
    bool sent = false;
  };
  const Case cases[] = {{"nothing shows it", std::nullopt, 0, false},
                        {"the user's own message after it", true, 1, true},
                        {"the other side's message after it", false, 1, false},
                        {"the user's own message before it", true, -60, false}};
  // The cases share one chat and its rows pile up, so the latest-dated message is tracked across
  // them. A reopened state lists that one only, as its first load reads a single message.
  std::pair<QDateTime, std::string> newest;
  const auto addMessage = [&](const QDateTime& date, const std::string& text, bool fromMe) {
    const auto guid = add(date, text, fromMe);
    if (date > newest.first) newest = {date, guid};
    return guid;
  };
  addMessage(kDay, "where are you?", false);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case has its own text, so a message left by an earlier case can't confirm a later send.
    const std::string text = std::string("on my way, ") + c.name;
    const auto id = core::TemporaryObjectId::generate();
    QDateTime madeAt;
    QString quoted;
    {
      // The state is destroyed at the end of this block, as when the app quits, while the stored
      // send remains. What is needed later is copied out first.
      auto state = open(seenChat(chatGuid));
      const auto& message = *std::get<MessageChatItem>(state->items().front()).message;
      quoted = message.guid;
      await(state->addSendingMessage(id, QString::fromStdString(text), message));
      EXPECT_EQ(shape(*state).front(), "sending:" + text);
      // The date the item was given is the point from which the case's message is placed before or
      // after the send.
      madeAt = temporaryItemOf(state->items().front())->date;
    }
    // Added while no state is open, so the reopened chat has to match it against the stored send.
    // Only the user's own message dated after the send confirms it.
    if (c.fromMe) addMessage(madeAt.addSecs(c.secondsAfterTheSend), text + " ", *c.fromMe);

    auto restarted = open(seenChat(chatGuid));
    if (c.sent) {
      // Confirmation runs on after `open` returns, so wait for the stored send to disappear, then
      // let pending events run before checking that no unsent item has turned up.
      waitUntil([&] { return await(trivane->getTemporaryMessages(chatGuid)).empty(); });
      lumra::testing::pumpEvents();
      EXPECT_EQ(shape(*restarted), std::vector<std::string>{newest.second});
      continue;
    }
    // The stored send is listed some time after `open` returns, so the test polls for it.
    waitUntil([&] { return shape(*restarted).front() == "unsent:" + text; });
    const auto& unsent = std::get<UnsentMessageChatItem>(restarted->items().front());
    EXPECT_EQ(unsent.id, id);
    // Stops the test here if the quote is missing, since the next line dereferences it.
    ASSERT_TRUE(unsent.replyToMessage);
    EXPECT_EQ(unsent.replyToMessage->guid, quoted);

    // Its day separator goes with it, and the chat stays done.
    await(restarted->removeUnsentMessage(id));
    EXPECT_EQ(shape(*restarted), std::vector<std::string>{newest.second});
    EXPECT_TRUE(restarted->isDone());
    EXPECT_TRUE(await(trivane->getTemporaryMessages(chatGuid)).empty());
  }
}

TEST_F(IMessageChatMessagesStateTest, WrongChatsAndUnknownSendsFailWithoutChange) {
  add(kDay, "hi");
  auto state = open(seenChat(chatGuid));
  const auto before = shape(*state);
  try {
    // FAIL() returns from the test instead of throwing, so the handler below can't swallow it.
    state->updateChat({.guid = "iMessage;-;+15559999"});
    FAIL();
  } catch (const core::StateError& error) {
    EXPECT_STREQ(error.what(), "wrong chat guid");
  }
  // The refused update left the earlier chat in place.
  EXPECT_EQ(state->chat().guid, chatGuid);
  try {
    // The id was never added as a send; the error comes out through await.
    await(state->markMessageAsUnsent(core::TemporaryObjectId::generate()));
    FAIL();
  } catch (const core::StateError& error) {
    EXPECT_STREQ(error.what(), "sending message not found");
  }
  EXPECT_EQ(shape(*state), before);
}

TEST_F(IMessageChatMessagesStateTest, TheLabelStandsBetweenUnseenMessagesAndTheDoneTime) {
  const auto seen = add(kDay, "seen");
  const auto unseen1 = add(kDay.addSecs(600), "unseen 1");
  const auto unseen2 = add(kDay.addSecs(660), "unseen 2");
  // The done time of 300 seconds falls between `seen` at 0 and the first unseen message at 600.
  auto state = open({.guid = chatGuid, .lastDoneMessageTimestamp = kDay.addSecs(300)});
  loadMore(*state);
  // The label doesn't break a run: unseen1 is still paired with `seen`, ten minutes older. unseen2
  // was listed alone by the first load and so keeps its profile.
  EXPECT_EQ(shape(*state), (std::vector<std::string>{unseen2, unseen1 + "~", "label", seen}));
  // The label takes the date of the seen message below it, not the done time.
  EXPECT_EQ(dateOf(state->items()[2]), kDay);
  EXPECT_FALSE(state->isDone());

  // Marking the chat done moves the done time to now.
  state->updateChat({.guid = chatGuid, .lastDoneMessageTimestamp = QDateTime::currentDateTime()});
  // Updating the chat removes the label at once, without a sync.
  EXPECT_EQ(std::ranges::count(shape(*state), "label"), 0);
  EXPECT_TRUE(state->isDone());

  // The user's own newest message makes the chat done whatever came before it.
  const auto reply = add(kDay.addSecs(720), "reply", true);
  // Leaving out the done time puts the chat back to not done, so that only the reply can make it
  // done again.
  state->updateChat({.guid = chatGuid});
  EXPECT_FALSE(state->isDone()) << "without a done time every incoming message is unseen";
  await(state->syncMessages());
  EXPECT_EQ(shape(*state).front(), reply);
  EXPECT_EQ(std::ranges::count(shape(*state), "label"), 0);
  EXPECT_TRUE(state->isDone());
}

TEST_F(IMessageChatMessagesStateTest, AFailingOlderPageIsThePageErrorAndARetryGoesOn) {
  const auto older = add(kDay, "older");
  const auto newest = add(kDay.addSecs(60), "newest");
  auto state = open(seenChat(chatGuid));
  // With the join table renamed, the query for the older page fails; the first page was already
  // read by `open`.
  messages().writer().execute("ALTER TABLE chat_message_join RENAME TO cmj_away");
  loadMore(*state);
  EXPECT_TRUE(state->error());
  EXPECT_TRUE(state->nextPageKey()) << "the history is not taken for complete";
  EXPECT_EQ(logger.messages(core::LogLevel::error),
            std::vector<QString>{"error loading next page: " + chatGuid});

  // Once the table is back, the same loadMore call serves as the retry: it goes on from the kept
  // key and clears the error.
  messages().writer().execute("ALTER TABLE cmj_away RENAME TO chat_message_join");
  loadMore(*state);
  EXPECT_FALSE(state->error());
  EXPECT_EQ(shape(*state), (std::vector<std::string>{newest, older}));
}

TEST_F(IMessageChatMessagesStateTest, SuggestionsAskForTheTwentyNewestTextsOldestFirst) {
  std::vector<std::string> texts;
  // Texts 0 to 22, a minute apart, the even ones written by the user.
  for (int i = 0; i < 23; ++i)
    texts.push_back(add(kDay.addSecs(60 * i), "text " + std::to_string(i), i % 2 == 0));
  add(kDay.addSecs(60 * 23), "\uFFFC");  // an attachment alone has no text
  // The first load lists one message, so page back until the key clears and all 24 rows have been
  // read.
  auto state = open(seenChat(chatGuid));
  while (state->nextPageKey()) loadMore(*state);

  await(state->updateMessagesSuggestions());
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  const auto body = nlohmann::json::parse(requests[0].body);
  EXPECT_EQ(body["chatType"], "personal");
  const auto& sent = body["messages"];
  ASSERT_EQ(sent.size(), 20u);
  // Of the 23 texts the twenty newest are 3 to 22, so entry 0 is "text 3". The attachment, though
  // newest, takes none of the places.
  for (int i = 0; i < 20; ++i) EXPECT_EQ(sent[i]["messageText"], "text " + std::to_string(i + 3));
  // Entry 1 is "text 4", an even number and therefore the user's own; entry 0 is "text 3", which
  // came in.
  EXPECT_EQ(sent[1]["userId"], "0");
  EXPECT_EQ(sent[1]["userName"], "Author");
  EXPECT_EQ(sent[1]["isFromAuthor"], true);
  EXPECT_EQ(sent[0]["userId"], std::to_string(handle)) << "an unknown sender by handle row";
  EXPECT_EQ(state->messagesSuggestions().data()->front().messageText, "Sure!");
}

TEST_F(IMessageChatMessagesStateTest, SuggestionMessagesNameTheirSenders) {
  const auto person = knownPerson("Ada");
  const auto item = [&](QString guid, std::optional<QString> text, std::optional<bool> fromMe,
                        std::optional<QString> address) {
    MessageModel message;
    message.guid = guid;
    message.text = text;
    message.isFromMe = fromMe;
    // Comparing the optional with true sends an absent flag down the incoming branch, with handle
    // 7.
    message.handleId = fromMe == true ? 0 : 7;
    if (address) message.handle = HandleModel{.rowId = 7, .id = *address};
    message.date = kDay;
    return MessageChatItem{.message = std::make_shared<const MessageModel>(message),
                           .dialogId = IMessageObjectId(chatGuid)};
  };
  // A message without text is sent as "Message". When no person matches the address, the handle
  // row 7 serves as both id and name.
  struct Case {
    const char* name;
    MessageChatItem item;
    QString userId, userName, text;
  } cases[] = {
      {"own without text", item("G1", std::nullopt, true, std::nullopt), "0", "Author", "Message"},
      {"known person", item("G2", "hey", false, QString(kAddress)), QString::number(person.id),
       "Ada", "hey"},
      {"unknown address", item("G3", "yo", false, QString("+15557777")), "7", "7", "yo"},
  };
  for (const auto& c : cases) {
    const auto dto = await(getChatMessageForSuggestionDto(c.item, people, logger));
    EXPECT_EQ(dto.userId, c.userId) << c.name;
    EXPECT_EQ(dto.userName, c.userName) << c.name;
    EXPECT_EQ(dto.messageText, c.text) << c.name;
    EXPECT_EQ(dto.messageId.toNativeValueString(), c.item.message->guid) << c.name;
  }
  // Just the unknown address is logged; the user's own message has no handle either but causes no
  // warning.
  EXPECT_EQ(logger.messages(core::LogLevel::warning),
            std::vector<QString>{"participant not found for message: G3"});
}

TEST_F(IMessageChatMessagesStateTest, TheSendersPersonIsTheDirectorysOwnObservable) {
  const auto person = knownPerson("Ada");
  const MessagesLoaderToOlder loader({IMessageObjectId(chatGuid), *trivane, logger}, people);
  MessageModel message;
  message.guid = "G1";
  message.isFromMe = false;
  message.handle = HandleModel{.rowId = 1, .id = kAddress};
  auto* notifier = loader.getCurrentParticipantNotifierByMessage(message);
  // Compares addresses: the loader must return the directory's own entry, not a copy, or the
  // rename below wouldn't reach it.
  ASSERT_EQ(notifier, &people.participants()[person.id]);
  await(people.updateParticipantPrimaryInfo(person.id, "Ada L.", std::nullopt, {}));
  EXPECT_EQ(notifier->value()->displayName, "Ada L.");

  // Three ways to get no person follow: an address nobody has, no handle at all, and a message of
  // the user's own.
  message.handle->id = "+15557777";
  EXPECT_EQ(loader.getCurrentParticipantNotifierByMessage(message), nullptr);
  message.handle.reset();
  EXPECT_EQ(loader.getCurrentParticipantNotifierByMessage(message), nullptr);
  // The handle is still missing here, yet the log below holds only one such warning, so an own
  // message returns null without a complaint.
  message.isFromMe = true;
  EXPECT_EQ(loader.getCurrentParticipantNotifierByMessage(message), nullptr);
  EXPECT_EQ(logger.messages(core::LogLevel::warning),
            (std::vector<QString>{"Current participant not found for handle: +15557777",
                                  "Handle not found for message: G1"}));
}

}  // namespace
}  // namespace lumra::imessage
