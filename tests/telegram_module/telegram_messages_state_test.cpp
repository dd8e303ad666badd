/*
 * Drives the message list of one chat against a scripted account and a local suggestions server.
 * openChat() opens the chat and reloads the newest page, requestNextPage() adds older ones, and
 * delivered updates then add, replace or remove items. Items are state objects, one per message
 * id; a replaced or deleted one is disposed, and its id gets a new object if it comes back.
 * Answers can arrive late, so the tests await them, poll with waitUntil, or, where nothing should
 * happen, allow a short time with pumpEvents.
 */
#include <gtest/gtest.h>

#include <deque>

#include "account_fixture.h"
#include "core/backend/backend_client.h"
#include "core/db/app_database.h"
#include "core/ids/telegram_object_id.h"
#include "core/ids/unified_object_id_mapper.h"
#include "features/chat_suggestions/chat_suggestions_repository.h"
#include "telegram/module/messages/telegram_messages_state.h"
#include "testing/feature_fakes/feature_fakes.h"
#include "testing/loopback_server/loopback_server.h"

namespace lumra::telegram {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;
using testing::await;
using testing::waitUntil;
using Suggestions = TelegramMessagesState::Suggestions;

constexpr std::int64_t kStateChat = 5;

// Dates grow with the ids, so sorting by date and by id agree unless a test sets a date. extra
// replaces whole top-level fields: a content given there drops the default text.
json tdMessage(std::int64_t id, json extra = json::object()) {
  json m = {{"@type", "message"},
            {"id", id},
            {"chat_id", kStateChat},
            {"date", 1'700'000'000 + id},
            {"is_outgoing", false},
            {"sender_id", {{"@type", "messageSenderUser"}, {"user_id", 100}}},
            {"content",
             {{"@type", "messageText"},
              {"text",
               {{"@type", "formattedText"},
                {"text", "m" + std::to_string(id)},
                {"entities", json::array()}}}}}};
  m.update(extra);
  return m;
}

// Newest first, as TDLib pages go.
std::vector<std::int64_t> range(std::int64_t newest, std::int64_t oldest) {
  // Both ends are included: range(3, 1) gives 3, 2, 1.
  std::vector<std::int64_t> ids;
  for (auto id = newest; id >= oldest; --id) ids.push_back(id);
  return ids;
}

std::vector<json> messages(const std::vector<std::int64_t>& ids) {
  std::vector<json> out;
  for (auto id : ids) out.push_back(tdMessage(id));
  return out;
}

json newMessage(json m) { return {{"@type", "updateNewMessage"}, {"message", std::move(m)}}; }

// A private chat whose history pages are answered in turn from `pages` (the empty page once
// they run out), with the chat-suggestions backend on loopback.
class TelegramMessagesStateTest : public testing::AccountFixture {
 protected:
  void SetUp() override {
    AccountFixture::SetUp();
    account.answer("openChat", {{"@type", "ok"}});
    // A request uses up one queued page, whatever start or limit it names; what the list asked for
    // is checked apart, through historyRequests().
    account.answerWith("getChatHistory", [this](const json&) -> std::optional<json> {
      json page = json::array();
      if (!pages.empty()) {
        page = pages.front();
        pages.pop_front();
      }
      return json{{"@type", "messages"}, {"total_count", page.size()}, {"messages", page}};
    });
    server.routes().Post("/chat-suggestions", [](const httplib::Request&, httplib::Response& r) {
      r.set_content(R"({"suggestions":[{"messageText":"Sure!"}]})", "application/json");
    });
    server.start();
    client = std::make_unique<core::BackendClient>(core::BackendClientOptions{server.url()});
    database = await(core::db::openAppDatabase(folder.file("app.db").toStdString()));
    // Is given *client and *database, so it is made after them. The members are declared in the
    // same order, which destroys it before them.
    suggestions = std::make_unique<features::ChatSuggestionsRepository>(
        std::make_unique<features::ChatSuggestionsRDs>(*client),
        std::make_unique<features::ChatSuggestionsLdsSqlite>(*database));
  }
  void TearDown() override {
    // The list is built on the account's sources, so it goes before the base class tears the
    // account down.
    list.reset();
    AccountFixture::TearDown();
  }

  TelegramMessagesState& makeList(json type = {{"@type", "chatTypePrivate"}, {"user_id", 100}}) {
    // Assigning alone would build the new list while the old one still followed the same chat.
    list.reset();
    const json chat = {
        {"@type", "chat"},
        {"id", kStateChat},
        {"type", std::move(type)},
        {"permissions", {{"@type", "chatPermissions"}, {"can_send_basic_messages", true}}}};
    list = std::make_unique<TelegramMessagesState>(
        sources, chat, *suggestions, [this] { return lastMessage(); }, participants);
    return *list;
  }
  // Answers with last, at once or when the gate completes. The list takes the start of its newest
  // page from this message.
  QCoro::Task<json> lastMessage() const {
    if (lastMessageGate) {
      auto opening = lastMessageGate->wait();
      co_await std::move(opening);
    }
    co_return last;
  }
  // A list opened with a reload answered by `ids`.
  TelegramMessagesState& openedList(std::vector<json> page) {
    auto& opened = makeList();
    pages.push_back(std::move(page));
    await(opened.openChat());
    return opened;
  }
  std::vector<std::int64_t> ids() const {
    std::vector<std::int64_t> out;
    for (const auto& state : list->messages()) out.push_back(state->id());
    return out;
  }
  // One row per request, in the order sent: from_message_id, offset, limit.
  std::vector<json> historyRequests() const {
    std::vector<json> out;
    for (const auto& request : account.sent()) {
      if (request["@type"] == "getChatHistory")
        out.push_back({request["from_message_id"], request["offset"], request["limit"]});
    }
    return out;
  }
  // Returns once the load is over, whether it brought messages, an empty page or an error.
  void requestPage() {
    list->requestNextPage();
    waitUntil([&] { return !list->isLoading(); });
  }

  std::deque<std::vector<json>> pages;
  json last = tdMessage(40);
  // While set, the chat's last message comes only once it completes.
  std::optional<core::Completer<>> lastMessageGate;
  testing::TempDir folder;
  testing::LoopbackServer server;
  std::unique_ptr<core::BackendClient> client;
  std::unique_ptr<core::db::Database> database;
  std::unique_ptr<features::ChatSuggestionsRepository> suggestions;
  testing::FakeParticipants participants;
  std::unique_ptr<TelegramMessagesState> list;
};

// Before the chat opens, a page request sends nothing and there are no permissions. Both history
// requests start from 40, the chat's last message: the reload found nothing to go on from, so the
// waiting page asks for the newest page again.
TEST_F(TelegramMessagesStateTest, APageRequestedBeforeTheChatOpensWaitsForIt) {
  auto& state = makeList();
  state.requestNextPage();
  testing::pumpEvents(20ms);
  EXPECT_TRUE(historyRequests().empty());
  EXPECT_FALSE(state.permissions().value());

  // The reload finds nothing; the waiting page then loads.
  pages.push_back({});
  pages.push_back(messages(range(40, 21)));
  await(state.openChat());
  waitUntil([&] { return !state.messages().empty(); });
  EXPECT_EQ(ids(), range(40, 21));
  EXPECT_EQ(account.sent().front()["@type"], "openChat");
  EXPECT_EQ(historyRequests(), (std::vector<json>{{40, -19, 20}, {40, -19, 20}}));
  EXPECT_EQ((*state.permissions().value())["can_send_basic_messages"], true);
}

// The first page starts from the last message, 40, with offset -19. Later ones start from the
// oldest loaded id with offset 0: 21 after 40 to 21, then 1. The empty answer to the request from
// 1 ends the list, and nextPageKey() loses its value.
TEST_F(TelegramMessagesStateTest, PagesGoBackFromTheOldestLoadedMessageUntilAnEmptyOne) {
  openedList(messages(range(40, 21)));
  pages.push_back(messages(range(20, 1)));
  requestPage();
  requestPage();
  EXPECT_EQ(ids(), range(40, 1));
  EXPECT_FALSE(list->nextPageKey());
  list->requestNextPage();  // complete: asks nothing
  EXPECT_EQ(historyRequests(),
            (std::vector<json>{{40, -19, 20}, {21, 0, 20}, {1, 0, 20}}));
}

// A list reset while an older page is on its way drops that page, whether it waited for the
// chat's last message or for the history: the list stays empty and its next page is the newest.
TEST_F(TelegramMessagesStateTest, AnOlderPageOnItsWayWhenTheListIsResetIsDropped) {
  for (const bool atHistory : {true, false}) {
    openedList(messages(range(40, 21)));
    pages = {messages(range(20, 1))};
    if (atHistory) {
      account.hold("getChatHistory");
    } else {
      // Set after the list has opened, as the opening needs the last message too and would wait
      // for it.
      lastMessageGate.emplace();
    }
    list->requestNextPage();
    if (atHistory) waitUntil([&] { return account.heldCount() == 1; });
    list->reset(std::nullopt);
    if (atHistory) {
      account.releaseNewestFirst();
    } else {
      lastMessageGate->complete();
      // With the gate gone, the page load below gets the last message without waiting.
      lastMessageGate.reset();
    }
    // Gives the old page time to show up, should it still get through.
    testing::pumpEvents(20ms);
    EXPECT_TRUE(ids().empty()) << atHistory;
    EXPECT_FALSE(list->isLoading()) << atHistory;
    EXPECT_FALSE(list->error()) << atHistory;

    // Assigned and not pushed: the dropped load may have left its page, 20 to 1, in the queue, and
    // the next request would then get that one.
    pages = {messages(range(40, 21))};
    requestPage();
    EXPECT_EQ(ids(), range(40, 21)) << atHistory;
  }
}

TEST_F(TelegramMessagesStateTest, FailuresBecomeTheListsErrorAndKeepItsItems) {
  openedList(messages({3, 2, 1}));
  // Takes over from the paged answers of SetUp, so the request for older messages fails.
  account.answer("getChatHistory", {{"@type", "error"}, {"code", 500}, {"message", "Boom"}});
  requestPage();
  EXPECT_TRUE(list->error());
  EXPECT_EQ(ids(), (std::vector<std::int64_t>{3, 2, 1}));
}

// A list holding just 41 would look loaded although the history below it had not been asked for.
TEST_F(TelegramMessagesStateTest, NothingIsListedBeforeTheFirstPage) {
  auto& state = makeList();
  deliver(newMessage(tdMessage(41)), kStateChat);
  EXPECT_TRUE(state.messages().empty());
}

// What each update does to a list holding 3, 2, 1 whose suggestions are "Hi".
TEST_F(TelegramMessagesStateTest, UpdatesChangeTheListAsTheyHappen) {
  const json scheduled = {{"scheduling_state", {{"@type", "messageSchedulingStateSendAtDate"}}}};
  // old_message_id is the temporary id the message had while it was being sent; the message itself
  // carries the new one.
  const auto sent = [](std::int64_t oldId, json m, const char* type) {
    return json{{"@type", type}, {"message", std::move(m)}, {"old_message_id", oldId}};
  };
  struct Case {
    const char* name;
    json update;
    std::vector<std::int64_t> ids;
    bool notified;
    bool suggestionsCleared;
  };
  // A sent message takes the slot of its old id without sorting, so 2 becoming 7 gives 3, 7, 1;
  // with old id 9, which is not loaded, it goes on top. Sending leaves the suggestions alone,
  // while new messages and deletions clear them. Deleting 2, 9 and 1 passes over the unknown 9.
  const std::vector<Case> cases = {
      {"new id on top", newMessage(tdMessage(4)), {4, 3, 2, 1}, true, true},
      {"known id in place", newMessage(tdMessage(2)), {3, 2, 1}, true, true},
      {"scheduled ignored", newMessage(tdMessage(4, scheduled)), {3, 2, 1}, false, false},
      {"sent in place",
       sent(2, tdMessage(7), "updateMessageSendSucceeded"),
       {3, 7, 1},
       true,
       false},
      {"sent on top",
       sent(9, tdMessage(7), "updateMessageSendSucceeded"),
       {7, 3, 2, 1},
       true,
       false},
      {"scheduled send ignored",
       sent(2, tdMessage(7, scheduled), "updateMessageSendSucceeded"),
       {3, 2, 1},
       false,
       false},
      {"failed send unchanged",
       sent(2, tdMessage(8), "updateMessageSendFailed"),
       {3, 2, 1},
       false,
       false},
      {"loaded ids deleted",
       {{"@type", "updateDeleteMessages"}, {"chat_id", kStateChat}, {"message_ids", {2, 9, 1}}},
       {3},
       true,
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    openedList(messages({3, 2, 1}));
    list->suggestions().setData({{"Hi"}});
    int changes = 0;
    // Listening starts after the opening and setData(), so the count covers the update alone. How
    // often it notifies is left open.
    auto sub = list->listen([&] { ++changes; });
    deliver(c.update, kStateChat);
    EXPECT_EQ(ids(), c.ids);
    EXPECT_EQ(changes > 0, c.notified);
    // Cleared suggestions are an empty list, not missing data, so data() can be dereferenced in
    // both cases.
    EXPECT_EQ(list->suggestions().data()->empty(), c.suggestionsCleared);
  }
}

TEST_F(TelegramMessagesStateTest, AKnownIdIsReplacedByANewStateWithTheNewMessage) {
  openedList(messages({3, 2, 1}));
  const auto old = list->messages()[1];
  deliver(newMessage(tdMessage(2, {{"edit_date", 9}})), kStateChat);
  EXPECT_NE(list->messages()[1], old);
  EXPECT_TRUE(old->isDisposed());
  EXPECT_EQ(list->messages()[1]->value()["edit_date"], 9);
}

// The reload brings 5, 4, 3 over 3, 2, 1. Message 3 keeps its state object, and 2 and 1 stay
// below. The next page starts from 3, the oldest of the reloaded page, and not from 1, the oldest
// in the list.
TEST_F(TelegramMessagesStateTest, AReloadKeepsOneItemPerIdTheNewOnesFirst) {
  openedList(messages({3, 2, 1}));
  const auto three = list->messages()[0];
  pages.push_back(messages({5, 4, 3}));
  await(list->openChat());
  EXPECT_EQ(ids(), (std::vector<std::int64_t>{5, 4, 3, 2, 1}));
  EXPECT_EQ(list->messages()[2], three);
  EXPECT_EQ(list->nextPageKey(), std::optional<std::optional<std::int64_t>>(3));
}

// A reload reuses the state of an id it already lists, but that must not reach back to disposed
// objects: 2 was replaced and 1 deleted before the reload brings both again.
TEST_F(TelegramMessagesStateTest, AReplacedOrDeletedStateIsNeverHandedOutAgain) {
  openedList(messages({3, 2, 1}));
  deliver(newMessage(tdMessage(2)), kStateChat);
  deliver({{"@type", "updateDeleteMessages"}, {"chat_id", kStateChat}, {"message_ids", {1}}},
          kStateChat);
  pages.push_back(messages({3, 2, 1}));
  await(list->openChat());
  EXPECT_EQ(ids(), (std::vector<std::int64_t>{3, 2, 1}));
  for (const auto& state : list->messages()) EXPECT_FALSE(state->isDisposed()) << state->id();
}

// The chat follows its messages' updates once for all of them: each reaches the state its id
// has now, and the list names the message to its listeners.
TEST_F(TelegramMessagesStateTest, AMessagesUpdateReachesTheStateItsIdHasNow) {
  openedList(messages({3, 2, 1}));
  const auto replaced = list->messages()[1];
  deliver(newMessage(tdMessage(2)), kStateChat);
  std::vector<std::int64_t> changed;
  auto sub = list->listenToMessageChanges([&](std::int64_t id) { changed.push_back(id); });
  const auto edited = [](std::int64_t chat, std::int64_t id) {
    return json{
        {"@type", "updateMessageEdited"}, {"chat_id", chat}, {"message_id", id}, {"edit_date", 9}};
  };
  // None of these three may name a message: the first is for message 3 of chat 6, 99 is not
  // loaded, and the pin update is of a kind the list does not report, though 3 is loaded.
  deliver(edited(kStateChat + 1, 3), kStateChat + 1);
  deliver(edited(kStateChat, 99), kStateChat);
  deliver({{"@type", "updateMessageIsPinned"},
           {"chat_id", kStateChat},
           {"message_id", 3},
           {"is_pinned", true}},
          kStateChat);
  deliver(edited(kStateChat, 2), kStateChat);
  EXPECT_EQ(changed, std::vector<std::int64_t>{2});
  EXPECT_EQ(list->messages()[1]->value()["edit_date"], 9);
  EXPECT_FALSE(replaced->value().contains("edit_date"));
  EXPECT_FALSE(list->messages()[0]->value().contains("edit_date"));
}

// With no message to send, the call ends without a request and without leaving the loading flag
// set.
TEST_F(TelegramMessagesStateTest, SuggestionsAreAskedForNothingWhileNothingIsLoaded) {
  auto& state = makeList();
  await(state.updateMessagesSuggestions());
  EXPECT_TRUE(server.requests().empty());
  EXPECT_FALSE(state.suggestions().isLoading());
}

TEST_F(TelegramMessagesStateTest, SuggestionsAreAskedForTheTwentyNewestOldestFirst) {
  core::UnifiedObjectIdMapper::registerKind<core::TelegramObjectId>();
  // Makes Telegram user 100 known as Ann. The request is expected to carry known.id and not the
  // Telegram id.
  const auto known = await(participants.fetchParticipantByMessengerParticipant(
      core::TelegramObjectId(100), "Ann", {}, {}));
  // Loaded newest first: the user's, a chat's of a kind without text, one dated first.
  auto loaded = messages(range(22, 1));
  loaded[0] = tdMessage(22, {{"is_outgoing", true}});
  loaded[1] = tdMessage(21, {{"sender_id", {{"@type", "messageSenderChat"}, {"chat_id", -7}}},
                             {"content", {{"@type", "messageSuggestBirthdate"}}}});
  loaded[2]["date"] = 1;
  openedList(loaded);
  await(list->updateMessagesSuggestions());
  EXPECT_EQ(*list->suggestions().data(), (Suggestions{{"Sure!"}}));
  ASSERT_EQ(server.requests().size(), 1u);
  const json body = json::parse(server.requests()[0].body);
  EXPECT_EQ(body["chatType"], "personal");
  const auto& sentMessages = body["messages"];
  ASSERT_EQ(sentMessages.size(), 20u);
  // The list's order picks the messages: of 22 to 1, the first twenty are 22 to 3. They are then
  // sorted by date, so m20, dated 1, leads, 3 to 19 take places 1 to 17, and 21 and 22 end at 18
  // and 19. Were the sort done before the pick, m20 would be left out.
  EXPECT_EQ(sentMessages[0]["messageText"], "m20");
  EXPECT_EQ(sentMessages[1]["messageText"], "m3");
  EXPECT_EQ(sentMessages[1]["userId"], std::to_string(known.id));
  EXPECT_EQ(sentMessages[1]["userName"], "Ann");
  // The sender is a chat with no known participant and the content has no text, so both fall back:
  // Unknown for the user, the content's type for the text.
  EXPECT_EQ(sentMessages[18]["userId"], "Unknown");
  EXPECT_EQ(sentMessages[18]["userName"], "Unknown");
  EXPECT_EQ(sentMessages[18]["messageText"], "messageSuggestBirthdate message");
  // The user's own message goes out as id 0 and Author, although its sender_id is 100, which is
  // Ann.
  EXPECT_EQ(sentMessages[19]["userId"], "0");
  EXPECT_EQ(sentMessages[19]["userName"], "Author");
  EXPECT_EQ(sentMessages[19]["isFromAuthor"], true);
}

}  // namespace
}  // namespace lumra::telegram
