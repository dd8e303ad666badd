/*
 * Checks how providers turn answers into results or exceptions, and how a streamed provider keeps
 * its state while it is attached to an account. The wrapper tests script answers into an
 * InMemoryAccount, call a provider method and inspect the result, or the exception that
 * failureOf() catches, along with the log. The streamed provider tests deliver updates to a small
 * counting provider and watch its state and its listeners. A provider has to be attached to the
 * account's toolbox before it can serve requests or follow updates.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/errors.h"
#include "testing/in_memory_account/in_memory_account.h"
#include "support/test_support.h"
#include "telegram/engine/providers/chats_provider.h"
#include "telegram/engine/providers/messages_provider.h"
#include "telegram/engine/providers/tdlib_streamed_data_provider.h"
#include "telegram/engine/tdlib_core_exception.h"
#include "telegram_test_support.h"

namespace lumra::telegram {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;
using testing::await;
using testing::InMemoryAccount;
using testing::waitUntil;

// Awaits the task and returns a copy of the exception it ends with. A task that succeeds records a
// test failure and yields an empty exception, so the caller's comparisons go on to fail as well
// instead of the test breaking off here. Other exception types pass through.
template <typename T>
TdlibCoreException failureOf(QCoro::Task<T> task) {
  try {
    await(std::move(task));
  } catch (const TdlibCoreException& e) {
    return e;
  }
  ADD_FAILURE() << "the request did not fail";
  return TdlibCoreException("", "");
}

const json kUnauthorized = {{"@type", "error"}, {"code", 401}, {"message", "Unauthorized"}};

// Attaches both providers to one scripted account. The account is declared first and so destroyed
// last, after the providers that were attached to it.
class WrapperTest : public ::testing::Test {
 protected:
  void SetUp() override {
    await(messages.attach(account.toolbox()));
    await(chats.attach(account.toolbox()));
  }
  InMemoryAccount account;
  MessagesProvider messages;
  ChatsProvider chats;
};

// No answer is scripted for getChatHistory, so the request comes back with nothing, which the
// wrapper reports as the type Null. The log line and the exception word the same failure
// differently, and both texts are fixed here.
TEST_F(WrapperTest, UnansweredRequestFailsAsNullInsteadOfTheExpectedType) {
  testing::EngineLogCapture log;
  const auto e = failureOf(messages.getHistory(5, 0, 0));
  EXPECT_EQ(e.message(), "Got Null instead of Messages");
  EXPECT_EQ(e.source(), "TdlibGetWrapper");
  EXPECT_STREQ(e.what(), "TdlibCoreException[TdlibGetWrapper] Got Null instead of Messages");
  EXPECT_TRUE(log.lines().contains("TdlibGetWrapper Failed to get Messages: got Null"));
}

// The class name in the message is the answer's "@type" with a capital first letter: "chat" is
// reported as Chat.
TEST_F(WrapperTest, AnswerOfAnotherTypeFailsWithItsClassName) {
  account.answer("getMessage", {{"@type", "chat"}, {"id", 5}});
  EXPECT_EQ(failureOf(messages.getMessage(5, 1)).message(), "Got Chat instead of Message");
}

// An answer of type error is not treated as a mismatch of types: its own message and code end up
// in the exception, while the source names the wrapper that raised it.
TEST_F(WrapperTest, TdlibErrorBecomesTheEnginesErrorAfterALogLine) {
  testing::EngineLogCapture log;
  account.answer("getChat", kUnauthorized);
  const auto e = failureOf(chats.getChat(5));
  EXPECT_EQ(e.message(), "Unauthorized");
  EXPECT_EQ(e.code(), 401);
  EXPECT_EQ(e.source(), "TdlibGetWrapper");
  EXPECT_TRUE(log.lines().contains("TdlibGetWrapper Failed to get Chat [401]: Unauthorized"));
}

// A request that expects a plain ok has no result type worth naming, so the log line quotes the
// whole request as JSON instead.
TEST_F(WrapperTest, OkRequestsNameTheRequestTheyFailedToPerform) {
  testing::EngineLogCapture log;
  account.answer("openChat", kUnauthorized);
  const auto refused = failureOf(chats.openChat(5));
  EXPECT_EQ(refused.code(), 401);
  EXPECT_TRUE(log.lines().contains(
      R"(TdlibGetWrapper Failed to perform {"@type":"openChat","chat_id":5} [401]: Unauthorized)"));

  // A wrong answer type is reported against "td.Ok" on this path, whereas the typed path says
  // "Ok".
  account.answer("deleteMessages", {{"@type", "message"}});
  EXPECT_EQ(failureOf(messages.deleteMessage(5, {1})).message(), "Got Message instead of td.Ok");
}

// Requests answered by `ok` through the typed wrapper fail as a typed request of Ok.
TEST_F(WrapperTest, OkAnsweredTypedRequestsFailAsOk) {
  EXPECT_EQ(failureOf(messages.setDraft(5, std::nullopt)).message(), "Got Null instead of Ok");
  account.answer("setChatDraftMessage", {{"@type", "ok"}});
  await(messages.setDraft(5, std::nullopt));
}

// The answers are scripted on purpose: with them in place, the failures can only come from the
// provider being detached, and the empty list of sent requests shows that nothing reached the
// account.
TEST_F(WrapperTest, DetachedProviderFailsItsRequestsWithoutSendingThem) {
  await(messages.detach());
  account.answer("deleteMessages", {{"@type", "ok"}});
  account.answer("getMessage", {{"@type", "message"}});
  EXPECT_EQ(failureOf(messages.deleteMessage(5, {1})).message(), "Got Null instead of td.Ok");
  EXPECT_EQ(failureOf(messages.getMessage(5, 1)).message(), "Got Null instead of Message");
  EXPECT_TRUE(account.sent().empty());
}

TEST_F(WrapperTest, ResultsAreTakenFromTheExpectedAnswers) {
  // One of the two entries is null and total_count says 2. The null is dropped and the count is
  // not relied on, so a single message with id 9 remains.
  account.answer("getChatHistory", {{"@type", "messages"},
                                    {"total_count", 2},
                                    {"messages", {{{"@type", "message"}, {"id", 9}}, nullptr}}});
  // The two ways of creating a chat find its id in different fields: chat_id here, and id in the
  // chat object that answers createPrivateChat.
  account.answer("createNewBasicGroupChat", {{"@type", "createdBasicGroupChat"}, {"chat_id", -44}});
  account.answer("createPrivateChat", {{"@type", "chat"}, {"id", 45}});
  const auto history = await(messages.getHistory(5, 0, 0));
  ASSERT_EQ(history.size(), 1u);
  EXPECT_EQ(history[0]["id"], 9);
  EXPECT_EQ(await(chats.createBasicGroupChat("Team", {1, 2})), -44);
  EXPECT_EQ(await(chats.createPersonChat(45)), 45);
}

// --- provider shapes ---

struct Counter {
  int value = 0;
  bool operator==(const Counter&) const = default;
};

// Counts the account's updates of type "tick"; "boom" makes its listener fail.
class TickProvider : public TdlibStreamedDataProvider<Counter> {
 public:
  TickProvider() : TdlibStreamedDataProvider("TickProvider") {}

 protected:
  Counter initialState() const override { return {}; }
  // The exception leaves before any state is reported, so "boom" does not change the count. Each
  // "tick" reports a new state built from the current one, for example 0 becomes 1. Other types
  // are ignored.
  void updatesListener(const TdObject& update) override {
    if ((*update)["@type"] == "boom") throw core::FormatError("bad tick");
    if ((*update)["@type"] == "tick") reportState({state().value + 1});
  }
};

// Before attach() there is no state to read and state() throws. Afterwards the initial value can
// be read, but a listener hears only of later changes. Attaching a second time without detaching
// is refused.
TEST(StreamedProviderTest, LateListenerGetsNoInitialStateButReadsTheCurrentOne) {
  InMemoryAccount account;
  TickProvider provider;
  EXPECT_THROW(provider.state(), core::StateError);
  await(provider.attach(account.toolbox()));
  std::vector<int> seen;
  auto sub = provider.listen([&](const Counter& c) { seen.push_back(c.value); });
  // Gives a wrongly sent initial state time to arrive; without the wait the empty list would prove
  // nothing.
  testing::pumpEvents(10ms);
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(provider.state().value, 0);

  account.deliver({{"@type", "tick"}});
  waitUntil([&] { return !seen.empty(); });
  EXPECT_EQ(seen, std::vector<int>{1});
  EXPECT_THROW(await(provider.attach(account.toolbox())), core::StateError);
}

TEST(StreamedProviderTest, FailingListenerIsLoggedAndOthersStillGetTheUpdate) {
  testing::EngineLogCapture log;
  InMemoryAccount account;
  TickProvider failing;
  MessagesProvider messages;
  await(failing.attach(account.toolbox()));
  await(messages.attach(account.toolbox()));
  std::vector<MessageUpdate> seen;
  auto sub = messages.listen([&](const MessageUpdate& u) { seen.push_back(u); });

  // The tick comes last as an end marker: once it has been counted, the two updates delivered
  // before it have been handled too, and the messages listener can be checked without a further
  // wait. It also shows that the provider goes on working after its own failure.
  account.deliver({{"@type", "boom"}});
  account.deliver({{"@type", "updateNewMessage"}, {"message", {{"id", 3}, {"chat_id", 5}}}});
  account.deliver({{"@type", "tick"}});
  waitUntil([&] { return failing.state().value == 1; });
  ASSERT_EQ(seen.size(), 1u);
  // filter() matches part of a line, so the test fixes the provider and the update type but leaves
  // the wording of the cause open. The failure has to be logged exactly once.
  EXPECT_TRUE(log.lines().filter("TickProvider Failed to handle boom").size() == 1);
}

TEST(StreamedProviderTest, DetachedProviderStopsFollowingTheAccount) {
  InMemoryAccount account;
  TickProvider provider;
  await(provider.attach(account.toolbox()));
  await(provider.detach());
  // The tick is given time to arrive, and the count stays at 0. Reading the state of a detached
  // provider does not throw, unlike reading it before the first attach.
  account.deliver({{"@type", "tick"}});
  testing::pumpEvents(10ms);
  EXPECT_EQ(provider.state().value, 0);
}

}  // namespace
}  // namespace lumra::telegram
