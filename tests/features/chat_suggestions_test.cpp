/*
 * Tests reply suggestions end to end, with the HTTP client talking to a loopback server and the
 * cache kept in an SQLite database. A question goes to the repository, which answers from the
 * cache if the chat's last message is the one stored there, and otherwise posts the messages and
 * stores the reply. The tests tell the two paths apart by counting the server's requests and
 * reading the table.
 */
#include <gtest/gtest.h>

#include <atomic>

#include "core/backend/backend_client.h"
#include "feature_fixture.h"
#include "features/chat_suggestions/chat_suggestions_repository.h"
#include "testing/fake_chat_module/fake_chat_module.h"

namespace lumra::features {
namespace {

using core::DialogType;
using core::MessengerId;
using testing::await;

// The backend's "/chat-suggestions": answers `answer` with status `status`.
class ChatSuggestionsTest : public ::testing::Test {
 protected:
  // The order matters: the route is in place before the server starts, and the client is built
  // afterwards because it takes the server's address.
  ChatSuggestionsTest() {
    module.registerMappers();
    server.routes().Post("/chat-suggestions",
                         [this](const httplib::Request&, httplib::Response& response) {
                           // The handler runs on a server thread while the test changes the reply,
                           // hence the atomic status and the lock around the answer.
                           response.status = status.load();
                           std::lock_guard lock(mutex);
                           response.set_content(answer, "application/json");
                         });
    server.start();
    client = std::make_unique<core::BackendClient>(core::BackendClientOptions{server.url()});
    repository = std::make_unique<ChatSuggestionsRepository>(
        std::make_unique<ChatSuggestionsRDs>(*client),
        std::make_unique<ChatSuggestionsLdsSqlite>(database.db()));
  }

  // The text is derived from the native id, so "m1" reads "Lunch at m1?" and each message can be
  // recognised in the request body.
  ChatMessageForSuggestionDto message(const QString& native, QDateTime date) {
    return {"u1", "Ann", module.id(native), "Lunch at " + native + "?", std::move(date), false};
  }
  std::vector<ChatMessageSuggestionDto> ask(const QString& dialog, DialogType type,
                                            std::vector<ChatMessageForSuggestionDto> messages) {
    return await(repository->getChatSuggestions(module.id(dialog), type, std::move(messages)));
  }
  std::vector<nlohmann::json> bodies() const {
    std::vector<nlohmann::json> out;
    for (const auto& request : server.requests())
      out.push_back(nlohmann::json::parse(request.body));
    return out;
  }
  void answerWith(std::string body) {
    std::lock_guard lock(mutex);
    answer = std::move(body);
  }

  // Members are destroyed in reverse order: the repository goes first, then the client it borrows,
  // and the database last.
  testing::AppDatabaseFixture database;
  testing::FakeChatModule module{MessengerId::whatsapp};
  testing::LoopbackServer server;
  std::mutex mutex;
  std::string answer = R"({"suggestions":[{"messageText":"Sure!"},{"messageText":"Not today"}]})";
  std::atomic<int> status = 200;
  std::unique_ptr<core::BackendClient> client;
  std::unique_ptr<ChatSuggestionsRepository> repository;
};

TEST_F(ChatSuggestionsTest, AsksOncePerLastMessageAndSendsNoMessageIds) {
  const QDateTime utc(QDate(2024, 3, 5), QTime(10, 20, 30, 400), Qt::UTC);
  const QDateTime local(QDate(2024, 3, 5), QTime(11, 0), Qt::LocalTime);
  const std::vector<ChatMessageSuggestionDto> expected = {{"Sure!"}, {"Not today"}};
  EXPECT_EQ(ask("ann", DialogType::user, {message("m1", utc), message("m2", local)}), expected);
  // The list differs from the first call, but it ends with the same message m2, so the cached
  // answer is used and no second request is sent.
  EXPECT_EQ(ask("ann", DialogType::user, {message("m2", local)}), expected);
  ASSERT_EQ(server.requests().size(), 1u);
  // A UTC date is sent with a trailing Z and a local one without a zone; both carry three digits
  // of milliseconds. The message id does not appear in the body.
  EXPECT_EQ(bodies()[0], (nlohmann::json{{"chatType", "personal"},
                                         {"messages",
                                          {{{"userId", "u1"},
                                            {"userName", "Ann"},
                                            {"messageText", "Lunch at m1?"},
                                            {"messageDate", "2024-03-05T10:20:30.400Z"},
                                            {"isFromAuthor", false}},
                                           {{"userId", "u1"},
                                            {"userName", "Ann"},
                                            {"messageText", "Lunch at m2?"},
                                            {"messageDate", "2024-03-05T11:00:00.000"},
                                            {"isFromAuthor", false}}}}}));

  // A new last message asks again and replaces the chat's cached answer.
  answerWith(R"({"suggestions":[{"messageText":"On my way"}]})");
  EXPECT_EQ(ask("ann", DialogType::user, {message("m3", utc)}),
            std::vector<ChatMessageSuggestionDto>{{"On my way"}});
  EXPECT_EQ(server.requests().size(), 2u);
  // One row remains, for m3: the new answer took the place of the one stored for m2.
  EXPECT_EQ(database.column("SELECT last_message_id FROM chat_suggestions"),
            std::vector<std::string>{module.id("m3").value().toStdString()});
  // The cache answers only for the last message it was stored with, so asking with m1 yields an
  // empty list.
  EXPECT_TRUE(
      await(repository->getChatSuggestionsFromCache(module.id("ann"), module.id("m1"))).empty());
  EXPECT_EQ(await(repository->getChatSuggestionsFromCache(module.id("ann"), module.id("m3"))),
            std::vector<ChatMessageSuggestionDto>{{"On my way"}});
}

TEST_F(ChatSuggestionsTest, GroupsAndChannelsAreGroupChats) {
  const auto now = QDateTime::currentDateTimeUtc();
  ask("team", DialogType::group, {message("m1", now)});
  ask("news", DialogType::channel, {message("m2", now)});
  ASSERT_EQ(bodies().size(), 2u);
  EXPECT_EQ(bodies()[0]["chatType"], "group");
  EXPECT_EQ(bodies()[1]["chatType"], "group");
}

TEST_F(ChatSuggestionsTest, AnEmptyAnswerIsCachedAndAFailureIsNot) {
  const auto now = QDateTime::currentDateTimeUtc();
  answerWith(R"({"suggestions":[]})");
  EXPECT_TRUE(ask("ann", DialogType::user, {message("m1", now)}).empty());
  // An empty list is a stored answer like any other, so this repeat is served without a second
  // request.
  EXPECT_TRUE(ask("ann", DialogType::user, {message("m1", now)}).empty());
  EXPECT_EQ(server.requests().size(), 1u);

  status = 500;
  EXPECT_ANY_THROW(ask("ann", DialogType::user, {message("m2", now)}));
  status = 200;
  // Valid JSON of the wrong shape: an array where an object with "suggestions" is expected must
  // fail as well.
  answerWith("[]");
  EXPECT_ANY_THROW(ask("ann", DialogType::user, {message("m2", now)}));
  EXPECT_THROW(ask("ann", DialogType::user, {}), core::StateError);
  // One request for m1 and two for m2, whose first failure was not cached. The call without
  // messages throws before sending anything.
  EXPECT_EQ(server.requests().size(), 3u);
  // The failures for m2 also leave the earlier row for m1 in place.
  EXPECT_EQ(database.column("SELECT last_message_id FROM chat_suggestions"),
            std::vector<std::string>{module.id("m1").value().toStdString()});
}

}  // namespace
}  // namespace lumra::features
