/*
 * Checks which chats a chat list holds, when it tells its listeners, and how the provider arranges
 * the main list among the folders. A chat enters a list once three facts about it are known: it
 * was added to that list, it has a position there, and it has a last message. The first tests feed
 * updates straight into one list, so results can be compared at once. The later ones go through an
 * attached provider, which keeps one list per folder and loads more chats on request.
 */
#include "telegram/engine/providers/chat_lists_provider.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "testing/in_memory_account/in_memory_account.h"
#include "support/test_support.h"
#include "telegram/engine/tdlib_core_exception.h"

namespace lumra::telegram {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;
using testing::await;
using testing::InMemoryAccount;

const json kMain = {{"@type", "chatListMain"}};

json folder(int id) {
  return {{"@type", "chatListFolder"}, {"chat_folder_id", id}};
}

// An order of 0 is the special case: it takes the chat out of the list.
json position(const json& list, std::int64_t order) {
  // TDLib writes the order, an int64, as a string.
  return {{"@type", "chatPosition"},
          {"list", list},
          {"order", std::to_string(order)},
          {"is_pinned", false}};
}

json added(std::int64_t chatId, const json& list = kMain) {
  return {{"@type", "updateChatAddedToList"}, {"chat_id", chatId}, {"chat_list", list}};
}

json positioned(std::int64_t chatId, std::int64_t order, const json& list = kMain) {
  return {
      {"@type", "updateChatPosition"}, {"chat_id", chatId}, {"position", position(list, order)}};
}

// Without an id the last message is null, meaning that the chat has none left. The positions can
// place the chat in a list, so that this one update supplies two of the three facts.
json lastMessage(std::int64_t chatId, std::optional<std::int64_t> messageId,
                 json positions = json::array()) {
  json message = nullptr;
  if (messageId) message = {{"@type", "message"}, {"id", *messageId}, {"chat_id", chatId}};
  return {{"@type", "updateChatLastMessage"},
          {"chat_id", chatId},
          {"last_message", message},
          {"positions", std::move(positions)}};
}

// Without a date the draft is null, which clears the one stored before.
json draft(std::int64_t chatId, std::optional<int> date) {
  json draftMessage = nullptr;
  if (date) draftMessage = {{"@type", "draftMessage"}, {"date", *date}};
  return {{"@type", "updateChatDraftMessage"},
          {"chat_id", chatId},
          {"draft_message", draftMessage},
          {"positions", json::array()}};
}

// The main list's position counts places in the final order: with two folders, 1 puts it between
// them and 0 puts it first.
json folders(std::vector<std::pair<int, std::string>> infos, int mainPosition) {
  json list = json::array();
  for (const auto& [id, title] : infos)
    list.push_back({{"@type", "chatFolderInfo"}, {"id", id}, {"name", title}});
  return {{"@type", "updateChatFolders"},
          {"chat_folders", list},
          {"main_chat_list_position", mainPosition}};
}

std::vector<std::int64_t> idsOf(const UnorderedChatList& list) {
  std::vector<std::int64_t> ids;
  for (const auto& info : list.value()) ids.push_back(info.chatId());
  return ids;
}

// Feeds updates straight into one list, counting its notifications.
class ChatListTest : public ::testing::Test {
 protected:
  // The subscription is declared last because its initializer uses the list and its callback
  // counts in `notified`. It is also destroyed first.
  ChatListTest() : sub(list.addListener([this] { ++notified; })) {}
  void feed(const std::vector<json>& updates) {
    // Handled directly, without an event loop, so tests can compare right after feeding.
    for (const auto& update : updates) list.processUpdate(makeTdObject(update));
  }
  UnorderedChatList list{kMain};
  int notified = 0;
  core::Subscription sub;
};

TEST_F(ChatListTest, ChatIsAdmittedOnceAllThreeFactsArrivedInAnyOrder) {
  std::vector<json> facts = {added(1), positioned(1, 100), lastMessage(1, 10)};
  // next_permutation goes through all six orders only when it starts from the sorted one.
  std::sort(facts.begin(), facts.end());
  do {
    // A new list for each order, so that no fact is left over from the previous round.
    UnorderedChatList fresh(kMain);
    int count = 0;
    auto s = fresh.addListener([&] { ++count; });
    for (std::size_t i = 0; i < facts.size(); ++i) {
      // Checked before each fact is fed: after one or two of them the list must still be empty.
      EXPECT_TRUE(fresh.value().empty()) << facts[i].dump();
      fresh.processUpdate(makeTdObject(facts[i]));
    }
    EXPECT_EQ(idsOf(fresh), std::vector<std::int64_t>{1});
    // The first two facts change nothing a listener could see, so only the admission is announced.
    EXPECT_EQ(count, 1);
  } while (std::next_permutation(facts.begin(), facts.end()));
}

TEST_F(ChatListTest, LastMessageCarryingThePositionWaitsForTheAddedReport) {
  feed({lastMessage(1, 10, {position(kMain, 100)})});
  EXPECT_TRUE(list.value().empty());
  feed({added(1)});
  EXPECT_EQ(idsOf(list), std::vector<std::int64_t>{1});
  EXPECT_EQ(list.value()[0].lastMessage()["id"], 10);
  // Admission together with the position is one change.
  feed({added(2), lastMessage(2, 20, {position(kMain, 100)})});
  EXPECT_EQ(notified, 2);
}

TEST_F(ChatListTest, FactsAboutOtherListsAdmitNothingHere) {
  // The last message belongs to the chat and counts for every list, but the other two facts name
  // folder 3 and are ignored by the main list.
  feed({added(1, folder(3)), positioned(1, 100, folder(3)), lastMessage(1, 10)});
  EXPECT_TRUE(list.value().empty());
}

TEST_F(ChatListTest, OrderZeroRemovesAndAPositionAloneDoesNotBringTheChatBack) {
  feed({added(1), positioned(1, 100), lastMessage(1, 10)});
  notified = 0;
  feed({positioned(1, 0)});
  EXPECT_TRUE(list.value().empty());
  EXPECT_EQ(notified, 1);
  // The chat's holder stays in place after the removal, with an empty value.
  EXPECT_FALSE(list.chats()[1].value());

  feed({positioned(1, 200)});
  EXPECT_TRUE(list.value().empty());
  // This last message brings no positions, so the order of 200 fed before must have been
  // remembered even though it did not admit the chat.
  feed({added(1), lastMessage(1, 11)});
  EXPECT_EQ(idsOf(list), std::vector<std::int64_t>{1});
}

TEST_F(ChatListTest, ChatWithoutLastMessageLeaves) {
  feed({added(1), positioned(1, 100), lastMessage(1, 10)});
  notified = 0;
  feed({lastMessage(1, std::nullopt)});
  EXPECT_TRUE(list.value().empty());
  EXPECT_EQ(notified, 1);
}

TEST_F(ChatListTest, MemberChangesNotifyOnlyTheMembersHolderAndOnlyWhenNew) {
  feed({added(1), positioned(1, 100), lastMessage(1, 10)});
  notified = 0;
  auto& holder = list.chats()[1];
  int holderNotified = 0;
  auto h = holder.listen([&](const auto&) { ++holderNotified; });

  // The same message id with other content. The list compares ids, so it neither notifies nor
  // takes over the new content.
  json edited = lastMessage(1, 10);
  edited["last_message"]["content"] = "edited";
  feed({edited});
  EXPECT_EQ(holderNotified, 0);
  EXPECT_FALSE(holder.value()->lastMessage().contains("content"));

  // Four updates give three notifications: message 12, the draft of 500 and its removal. The
  // repeated draft changes nothing.
  feed({lastMessage(1, 12), draft(1, 500), draft(1, 500), draft(1, std::nullopt)});
  EXPECT_EQ(holderNotified, 3);
  EXPECT_EQ(holder.value()->lastMessage()["id"], 12);
  EXPECT_FALSE(holder.value()->draftMessage());
  EXPECT_EQ(notified, 0);

  // A new position matters for the order of the whole list, so the list's own listeners are told
  // here, unlike with the member changes above.
  feed({positioned(1, 300)});
  EXPECT_EQ(notified, 1);
}

TEST_F(ChatListTest, CandidateKeepsItsDraft) {
  // The draft arrives before the chat is admitted and has to be kept until then.
  feed({draft(1, 400), added(1), positioned(1, 100), lastMessage(1, 10)});
  ASSERT_EQ(list.value().size(), 1u);
  EXPECT_EQ(list.value()[0].draftMessage()->at("date"), 400);
}

TEST_F(ChatListTest, ValueKeepsTheOrderInWhichChatsWereFirstSeen) {
  // Chat 2 is mentioned first and stays first, although chat 1 has the higher order, 900 against
  // 100. Whoever shows the list has to sort it.
  feed({lastMessage(2, 20), positioned(1, 900), added(1), added(2), positioned(2, 100),
        lastMessage(1, 10)});
  EXPECT_EQ(idsOf(list), (std::vector<std::int64_t>{2, 1}));
}

class ChatListsProviderTest : public ::testing::Test {
 protected:
  void SetUp() override { await(provider.attach(account.toolbox())); }
  InMemoryAccount account;
  ChatListsProvider provider;
};

TEST_F(ChatListsProviderTest, MainListAloneUntilTheFoldersArrive) {
  ASSERT_EQ(provider.chatLists().size(), 1u);
  EXPECT_EQ(provider.chatLists()[0], provider.chatListMain());
}

TEST_F(ChatListsProviderTest, FoldersKeepTheirListsAcrossChangesAndTheMainListTakesItsPlace) {
  int notified = 0;
  auto sub = provider.addListener([&] { ++notified; });
  // One last message serves both lists: chat 1 enters folder 3 and the main list, each through its
  // own added report and position.
  account.deliverAll({folders({{3, "Work"}, {4, "Home"}}, 1), added(1, folder(3)),
                      positioned(1, 5, folder(3)), lastMessage(1, 10), added(1), positioned(1, 5)});
  ASSERT_EQ(provider.folderLists().size(), 2u);
  // Kept as a plain pointer to show later that the same list object survives the change of
  // folders.
  auto* work = provider.folderLists()[0].get();
  EXPECT_EQ(provider.chatLists(),
            (std::vector<UnorderedChatList*>{work, provider.chatListMain(),
                                             provider.folderLists()[1].get()}));
  EXPECT_EQ(idsOf(*work), std::vector<std::int64_t>{1});
  EXPECT_EQ(idsOf(*provider.chatListMain()), std::vector<std::int64_t>{1});

  // Folder 4 goes, 5 is new, and 3 moves to the second place with another title. Its list must
  // keep its identity and its chat while only the folder information changes.
  account.deliverAll({folders({{5, "New"}, {3, "Work renamed"}}, 0)});
  // One notification for each of the two folder updates; chats entering the lists don't count
  // here.
  EXPECT_EQ(notified, 2);
  ASSERT_EQ(provider.folderLists().size(), 2u);
  EXPECT_EQ(provider.folderLists()[1].get(), work);
  EXPECT_EQ((*work->folderInfo())["name"], "Work renamed");
  EXPECT_EQ(idsOf(*work), std::vector<std::int64_t>{1});
  EXPECT_EQ(provider.chatLists()[0], provider.chatListMain());
}

TEST(ChatListsLoadingTest, LoadingMoreChatsAsksForTheMainListAndFailsWithItsOwnSource) {
  struct Case {
    const char* name;
    std::optional<json> answer;
    // Empty when the call is expected to succeed, otherwise the message of the exception.
    std::optional<std::string> failure;
  };
  const Case cases[] = {
      {"ok", json{{"@type", "ok"}}, std::nullopt},
      {"error", json{{"@type", "error"}, {"code", 404}, {"message", "Not Found"}}, "Not Found"},
      {"no answer", std::nullopt, "Can't load chats anymore"},
      {"another object", json{{"@type", "chats"}}, "Can't load chats anymore"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    InMemoryAccount account;
    // Without a registered answer the request stays open, and the call must end with an exception
    // instead of waiting forever.
    if (c.answer) account.answer("loadChats", *c.answer);
    ChatListsProvider provider;
    await(provider.attach(account.toolbox()));
    try {
      await(provider.requestLoadingMoreChats());
      // Reached when nothing was thrown, which is right only for the case without an expected
      // failure.
      EXPECT_FALSE(c.failure);
    } catch (const TdlibCoreException& e) {
      // The substitute text makes an unexpected exception in the successful case fail here, with
      // its message shown.
      EXPECT_EQ(e.message(), c.failure.value_or("(none)"));
      EXPECT_EQ(e.source(), "ChatListsProvider");
    }
    // The request is the same whatever the answer, and it is sent once: a failure leads to no
    // second attempt. A null chat_list stands for the main list.
    EXPECT_EQ(account.sent(),
              (std::vector<json>{{{"@type", "loadChats"}, {"chat_list", nullptr}, {"limit", 20}}}));
  }
}

}  // namespace
}  // namespace lumra::telegram
