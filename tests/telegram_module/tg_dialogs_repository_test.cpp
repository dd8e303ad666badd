/*
 * Checks how the dialogs repository turns TDLib updates into a published list, and how its calls
 * turn into TDLib requests. The fixture's account plays TDLib: a test registers chats and answers,
 * delivers updates, and then inspects the requests that were sent. Rebuilds of the list are spread
 * over time windows, so list checks wait for a result instead of reading it right after delivery.
 * Several tests count getChat requests to tell a cached answer from a fetched one.
 */
#include <gtest/gtest.h>

#include <set>

#include "core/errors.h"
#include "dialogs_fixture.h"
#include "telegram/module/tg_message_dto.h"

namespace lumra::telegram {
namespace {

using nlohmann::json;
using testing::await;
using testing::waitUntil;

class TgDialogsRepositoryTest : public testing::DialogsFixture {
 protected:
  // Private chats 1..count, each with one message, and the repository following them.
  void listChats(int count) {
    std::vector<json> updates;
    // Message ids are ten times the chat id, so chat 2 has message 20. The dates are equal, and
    // the tests expect the chats in ascending order of id.
    for (std::int64_t id = 1; id <= count; ++id) {
      addChat(id, "Chat " + std::to_string(id), chatType("chatTypePrivate"), textMessage(id, id * 10, 100));
      for (auto& update : listed(id)) updates.push_back(update);
    }
    // Delivered as one batch, so the updates fall into the same rebuild window as far as possible.
    account.deliverAll(updates);
    // Waits for an exact size, so this only returns if no other chat is in the list already.
    waitUntil([&] { return repository->dialogs().value()->size() == std::size_t(count); });
  }
};

// Eleven chats arrive in one burst, and the list must end up complete without being published once
// per chat.
TEST_F(TgDialogsRepositoryTest, ListsChatsWithALastMessageAndBringsInABurstAtTheWindowsEnd) {
  auto& dialogs = makeRepository();
  std::vector<std::vector<std::int64_t>> published;
  auto watch = dialogs.dialogs().listen([&](const auto&) { published.push_back(listedIds()); });
  int newMessageCalls = 0;
  auto newMessages = dialogs.addNewMessageCallback([&](const auto&) { ++newMessageCalls; });

  // Has no last message. It is put at the head of the burst, where a repository that failed to
  // skip it would fetch it first.
  addChat(99, "Silent", chatType("chatTypePrivate"), nullptr);
  std::vector<json> burst = listed(99);
  for (std::int64_t id = 1; id <= 10; ++id) {
    addChat(id, "Chat " + std::to_string(id), chatType("chatTypePrivate"), textMessage(id, id * 10, 100));
    for (auto& update : listed(id)) burst.push_back(update);
  }
  account.deliverAll(burst);
  const std::vector<std::int64_t> all{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  waitUntil([&] { return !published.empty() && published.back() == all; });
  // The first chat rebuilt at once, with only itself; the other nine were dropped inside the
  // window and came in with the rebuild at its end (which overtakes the first when that one is
  // still waiting for its chat).
  const auto fetches = sentOf("getChat");
  ASSERT_FALSE(fetches.empty());
  EXPECT_EQ(fetches.front()["chat_id"], 1);
  // Ten chats in no more than two publishes is what the window is for. A rebuild for each update
  // would give up to ten.
  EXPECT_LE(published.size(), 2u);
  if (published.size() == 2) {
    EXPECT_EQ(published.front(), (std::vector<std::int64_t>{1}));
  }
  // A set, because a chat may be fetched by both rebuilds. What counts is which chats were asked
  // for, not how often.
  std::set<std::int64_t> fetched;
  for (const auto& request : fetches) fetched.insert(request["chat_id"].get<std::int64_t>());
  EXPECT_EQ(fetched, std::set<std::int64_t>(all.begin(), all.end()));  // never the silent chat
  // Last messages that come with a listing are not new messages, so the callback must stay silent.
  EXPECT_EQ(newMessageCalls, 0);
}

TEST_F(TgDialogsRepositoryTest, ARebuildOvertakenByALaterOneDoesNotPublish) {
  auto& dialogs = makeRepository();
  listChats(1);
  waitUntil([&] { return !dialogs.dialogs().value()->empty(); });
  std::vector<std::vector<std::int64_t>> published;
  auto watch = dialogs.dialogs().listen([&](const auto&) { published.push_back(listedIds()); });
  // The windows of the first listing (and of its trailing rebuild) end.
  testing::pumpEvents(std::chrono::milliseconds(120));

  // The first rebuild waits for chat 2; the one at the window's end, for chats 2 and 3, is
  // answered first.
  account.hold("getChat");
  for (std::int64_t id : {2, 3}) addChat(id, "Chat", chatType("chatTypePrivate"), textMessage(id, id * 10, 100));
  account.deliverAll(listed(2));
  account.deliverAll(listed(3));
  // One getChat from the first rebuild, for chat 2, and two from the later one, for chats 2 and 3.
  // Releasing before all three are held would not let the later rebuild overtake.
  waitUntil([&] { return account.heldCount() == 3; });
  account.releaseNewestFirst();
  waitUntil([&] { return !published.empty(); });
  // Gives the overtaken rebuild time to publish if it were going to. Without this pause the check
  // could pass before the mistake showed.
  testing::pumpEvents(std::chrono::milliseconds(20));
  // A single entry is expected. If the older rebuild still published, its {1, 2} would follow and
  // take chat 3 off the list again.
  EXPECT_EQ(published, (std::vector<std::vector<std::int64_t>>{{1, 2, 3}}));
}

TEST_F(TgDialogsRepositoryTest, SyncLoadsChatsAndIsDoneOnceTheListSettles) {
  auto& dialogs = makeRepository();
  // TDLib answers loadChats with 404 when there are no more chats to load. sync() must take that
  // as a normal end and not throw.
  account.answer("loadChats", {{"@type", "error"}, {"code", 404}, {"message", "Not Found"}});
  await(dialogs.sync());
  // Loading has ended but the list has not settled, so the status may not be done yet. The same
  // holds right after the chat is listed further down.
  EXPECT_EQ(dialogs.syncStatus().value(), core::DialogsSyncStatus::inProgress);
  ASSERT_EQ(sentOf("loadChats").size(), 1u);
  EXPECT_EQ(sentOf("loadChats")[0]["limit"], 20);
  listChats(1);
  EXPECT_EQ(dialogs.syncStatus().value(), core::DialogsSyncStatus::inProgress);
  waitUntil([&] { return dialogs.syncStatus().value() == core::DialogsSyncStatus::done; });
}

TEST_F(TgDialogsRepositoryTest, MarkReadViewsTheUnreadMessagesAndTheOneBefore) {
  makeRepository();
  listChats(2);
  // Chat 1: ten messages loaded, three unread. Chat 2: nothing unread.
  json history = json::array();
  for (std::int64_t id = 10; id >= 1; --id) history.push_back(textMessage(1, id, 100));
  account.answer("getChatHistory", {{"@type", "messages"}, {"total_count", 10}, {"messages", history}});
  await(repository->getMessagesState(1).openChat());
  // With message 7 the last one read, the unread ones are 10, 9 and 8. The case below expects 7 as
  // well, the one before them.
  deliverToChat({{"@type", "updateChatReadInbox"}, {"chat_id", 1}, {"last_read_inbox_message_id", 7}, {"unread_count", 3}});

  struct Case {
    const char* name;
    std::int64_t chatId;
    std::vector<std::int64_t> viewed;
  };
  const Case cases[] = {
      {"nothing unread", 2, {}},
      {"unknown chat, no message list", 77, {}},
      {"three unread of ten loaded", 1, {10, 9, 8, 7}},
  };
  for (const auto& c : cases) {
    // Requests add up over the cases, so each case is measured against the count before it.
    const auto before = sentOf("viewMessages").size();
    await(repository->markRead(core::TelegramObjectId(c.chatId)));
    const auto views = sentOf("viewMessages");
    // With nothing to view, no request may go out at all, not even one with an empty list.
    if (c.viewed.empty()) {
      EXPECT_EQ(views.size(), before) << c.name;
    } else {
      ASSERT_EQ(views.size(), before + 1) << c.name;
      EXPECT_EQ(views.back()["message_ids"].get<std::vector<std::int64_t>>(), c.viewed) << c.name;
      EXPECT_TRUE(views.back()["force_read"].get<bool>()) << c.name;
    }
  }
}

TEST_F(TgDialogsRepositoryTest, SearchRanksOnlyKnownChatsByTitle) {
  makeRepository();
  listChats(4);
  // Titles: "Chat 1" .. "Chat 4"; rename two so the query tells them apart.
  deliverToChat({{"@type", "updateChatTitle"}, {"chat_id", 2}, {"title", "Alice"}});
  deliverToChat({{"@type", "updateChatTitle"}, {"chat_id", 4}, {"title", "Alicia Keys"}});
  // The order given here is not the expected one, and 555 is an id the repository has never seen,
  // so both the ranking and the filter have something to do.
  account.answer("searchChats", {{"@type", "chats"}, {"total_count", 5}, {"chat_ids", {1, 2, 555, 3, 4}}});

  const auto found = await(repository->searchDialogs("Alice"));
  EXPECT_EQ(sentOf("searchChats").back()["limit"], 30);
  std::vector<std::pair<std::int64_t, int>> ranked;
  // A missing score is recorded as -1, so it can't be mistaken for the 100 expected of the exact
  // title.
  for (const auto& dialog : found)
    ranked.emplace_back(dialog->id().as<core::TelegramObjectId>().nativeValue(), dialog->score().value_or(-1));
  // The unknown chat is left out; "Chat 1" and "Chat 3" tie and come in reverse order.
  ASSERT_EQ(ranked.size(), 4u);
  EXPECT_EQ(ranked[0], std::make_pair(std::int64_t{2}, 100));
  EXPECT_EQ(ranked[1].first, 4);
  EXPECT_EQ(ranked[2].first, 3);
  EXPECT_EQ(ranked[3].first, 1);
  EXPECT_EQ(ranked[2].second, ranked[3].second);
  EXPECT_GT(ranked[1].second, ranked[2].second);
}

TEST_F(TgDialogsRepositoryTest, SendsEachKindOfMessageAndRefusesOthers) {
  makeRepository();
  // Each request type gets its own answer, as an album goes out through sendMessageAlbum and not
  // as several sendMessage calls.
  account.answer("sendMessage", {{"@type", "message"}, {"id", 1}});
  account.answer("sendMessageAlbum", {{"@type", "messages"}, {"total_count", 0}, {"messages", json::array()}});
  const core::TelegramObjectId chat(-5);
  const json photo = {{"@type", "inputMessagePhoto"}};
  const json video = {{"@type", "inputMessageVideo"}};

  await(repository->sendMessage(std::make_shared<const core::SendTextMessageDTO>(
      chat, "Hello", core::TelegramObjectId(42))));
  await(repository->sendMessage(std::make_shared<const TgMessageDTO>(photo, chat)));
  await(repository->sendMessage(std::make_shared<const TgMessageAlbumDTO>(std::vector{photo, video}, chat)));

  const auto texts = sentOf("sendMessage");
  // Three sends but only two sendMessage requests: the text and the single photo. The album is
  // counted separately below.
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0]["chat_id"], -5);
  EXPECT_EQ(texts[0]["input_message_content"]["text"]["text"], "Hello");
  EXPECT_TRUE(texts[0]["input_message_content"]["clear_draft"].get<bool>());
  EXPECT_EQ(texts[0]["reply_to"], (json{{"@type", "inputMessageReplyToMessage"}, {"message_id", 42}}));
  EXPECT_EQ(texts[1]["input_message_content"], photo);
  EXPECT_TRUE(texts[1]["reply_to"].is_null());
  ASSERT_EQ(sentOf("sendMessageAlbum").size(), 1u);
  EXPECT_EQ(sentOf("sendMessageAlbum")[0]["input_message_contents"], (json{photo, video}));

  // The base DTO carries a chat but no content. It must be refused by an error that names its
  // type, and reaching FAIL means it was accepted.
  try {
    await(repository->sendMessage(std::make_shared<const core::SendMessageDTO>(chat)));
    FAIL() << "a plain request was sent";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "Invalid message type: SendMessageDTO");
  }
  // TDLib not answering fails the send.
  account.answer("sendMessage", nullptr);
  EXPECT_THROW(await(repository->sendMessage(std::make_shared<const core::SendTextMessageDTO>(chat, "x"))),
               std::exception);
}

TEST_F(TgDialogsRepositoryTest, ClearDataForgetsEveryDialogAndFetchesAgainAfterwards) {
  makeRepository();
  listChats(2);
  addChat(50, "Lookup", chatType("chatTypeBasicGroup"), textMessage(50, 500, 100));
  // Chat 50 was never announced by an update, so this lookup has to fetch it. The repository then
  // keeps the dialog without listing it.
  const auto lookedUp = await(repository->getDialogById(core::TelegramObjectId(50)));
  ASSERT_TRUE(lookedUp);
  EXPECT_EQ(lookedUp->lastMessagePreview()->messageId(), core::TelegramObjectId(500));
  EXPECT_EQ(listedIds(), (std::vector<std::int64_t>{1, 2}));  // looked up, not listed
  // Held across clearData() to see that a dialog still in someone's hands is marked as disposed,
  // not merely dropped from the list.
  const auto listedDialog = repository->dialogs().value()->front();

  repository->clearData();
  EXPECT_TRUE(repository->dialogs().value()->empty());
  EXPECT_TRUE(listedDialog->isDisposed());
  EXPECT_TRUE(lookedUp->isDisposed());
  EXPECT_THROW(repository->getMessagesState(1), core::NotFoundError);

  const auto fetches = sentOf("getChat").size();
  const auto again = await(repository->getDialogById(core::TelegramObjectId(50)));
  // Exactly one more fetch shows that the cached chat was forgotten and that the new lookup did
  // not fetch twice.
  EXPECT_EQ(sentOf("getChat").size(), fetches + 1);
  // lookedUp is still held here, so its address can't be reused and different pointers do mean
  // different dialogs.
  EXPECT_NE(again, lookedUp);
  EXPECT_FALSE(again->isDisposed());
}

TEST_F(TgDialogsRepositoryTest, RepeatedLookUpsKeepWhatTheyCached) {
  makeRepository();
  listChats(2);
  const auto first = listedDialog(1);
  // Two rounds, because a cache that gave its entry away on the first hit would only fail on the
  // second.
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(await(repository->getDialogById(first->id())), first) << round;
    EXPECT_EQ(await(repository->getChat(2))["id"], 2) << round;
  }
  // The next list still holds the dialogs looked up.
  addChat(3, "Chat 3", chatType("chatTypePrivate"), textMessage(3, 30, 100));
  account.deliverAll(listed(3));
  waitUntil([&] { return repository->dialogs().value()->size() == 3u; });
  // Compares pointers: the rebuilt list must hold the very same dialog, or whoever kept the old
  // one would stop seeing changes.
  EXPECT_EQ(listedDialog(1), first);
  // One fetch for each of the three chats. Neither the lookups nor the second rebuild asked for a
  // chat again.
  EXPECT_EQ(sentOf("getChat").size(), 3u);
}

TEST_F(TgDialogsRepositoryTest, DraftsAreWrittenAndDeletedInTelegram) {
  makeRepository();
  await(repository->createDraft(core::TelegramObjectId(3), "later"));
  // Deleting goes through the same request as creating, with an empty text in place of the draft,
  // so two setChatDraftMessage requests are expected.
  await(repository->deleteDraft(core::TelegramObjectId(3)));
  const auto drafts = sentOf("setChatDraftMessage");
  ASSERT_EQ(drafts.size(), 2u);
  EXPECT_EQ(drafts[0]["chat_id"], 3);
  EXPECT_EQ(drafts[0]["draft_message"]["input_message_text"]["text"]["text"], "later");
  // The draft is stamped with the current time in seconds. Five seconds of slack allow for a slow
  // run.
  EXPECT_NEAR(drafts[0]["draft_message"]["date"].get<double>(), QDateTime::currentSecsSinceEpoch(), 5);
  EXPECT_EQ(drafts[1]["draft_message"]["input_message_text"]["text"]["text"], "");
}

}  // namespace
}  // namespace lumra::telegram
