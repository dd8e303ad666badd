/*
 * Runs the analytics repository against an HTTP server on loopback and checks the JSON batches it
 * posts. A test starts a repository with a batch size, records events and polls the server's
 * requests until the expected batch is there. The hour given next to the batch size keeps time
 * from triggering a post, so the number of events decides. Starting the repository queues a
 * lifecycle event of its own, which fills a place in the first batch but is left out of
 * `events()`.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QNetworkAccessManager>
#include <stdexcept>

#include "core/analytics/analytics_repository.h"
#include "recording_logger.h"
#include "support/test_support.h"
#include "testing/loopback_server/loopback_server.h"

namespace lumra::core {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using namespace std::chrono_literals;
using json = nlohmann::json;

// Must appear in the posted batches and must not appear in the log messages.
constexpr char kApiKey[] = "phc_test_key_1234";

// Answers for the one key name and leaves any other variable unset, so a lookup under a wrong name
// ends like a missing key.
AnalyticsRepository::EnvironmentLookup environmentWith(std::optional<QString> apiKey) {
  return [apiKey](const QString& key) -> std::optional<QString> {
    return key == AnalyticsRepository::kApiKeyName ? apiKey : std::nullopt;
  };
}

// A capture endpoint on loopback that keeps every batch it was posted.
class AnalyticsTest : public ::testing::Test {
 protected:
  AnalyticsTest() {
    // The handler just answers; the requests that `batches()` reads are kept by the server itself.
    server.routes().Post("/batch/", [](const httplib::Request&, httplib::Response& response) {
      response.set_content(R"({"status":1})", "application/json");
    });
    server.start();
  }

  // `flushAt` counts the lifecycle event too: with 3, two recorded events complete the first
  // batch, and with 1 each event is posted by itself.
  std::unique_ptr<AnalyticsRepository> startedRepository(int flushAt) {
    auto repository = std::make_unique<AnalyticsRepository>(logger, network, server.url(),
                                                            PostHogClient::Batching{flushAt, 1h});
    repository->init(environmentWith(QString::fromLatin1(kApiKey)));
    return repository;
  }

  // Parses all requests again at each call, in the order they came, which lets the waits simply
  // call it until the count fits.
  std::vector<json> batches() const {
    std::vector<json> out;
    for (const auto& request : server.requests()) {
      if (request.path == "/batch/") out.push_back(json::parse(request.body));
    }
    return out;
  }

  // Every event posted so far, lifecycle events left out.
  std::vector<json> events() const {
    // Because the lifecycle event is dropped, places differ from those in the raw batch:
    // `events()[0]` is the second entry of the first batch.
    std::vector<json> out;
    for (const auto& batch : batches()) {
      for (const auto& event : batch["batch"]) {
        if (event["event"] != PostHogClient::kApplicationOpened) out.push_back(event);
      }
    }
    return out;
  }

  // Looks at everything posted so far and keeps the latest match. It is therefore no use for
  // waiting on a second event of the same name, since the first one satisfies it at once.
  std::optional<json> waitForEvent(const std::string& name) const {
    std::optional<json> found;
    testing::waitUntil([&] {
      for (const auto& event : events()) {
        if (event["event"] == name) found = event;
      }
      return found.has_value();
    });
    return found;
  }

  // Members are destroyed in reverse order, so the network manager goes before the logger and the
  // server. The repositories are locals of the tests and go before all three.
  testing::LoopbackServer server;
  testing::RecordingLogger logger;
  QNetworkAccessManager network;
};

// The key can be missing in two ways: the lookup returns nothing, or it throws. Both must end in a
// disabled repository with one logged error that carries the reason, and no exception may leave
// `init`.
TEST_F(AnalyticsTest, WithoutKeyOrEnvironmentLogsOnceAndSendsNothing) {
  const std::vector<std::pair<AnalyticsRepository::EnvironmentLookup, std::string>> cases{
      {environmentWith(std::nullopt), "POSTHOG_API_KEY is not set"},
      {[](const QString&) -> std::optional<QString> {
         throw std::runtime_error("Environment file is not loaded");
       },
       "Environment file is not loaded"},
  };
  for (const auto& [environment, error] : cases) {
    testing::RecordingLogger log;
    // With a batch size of 1, a wrongly recorded event would be posted right away and not sit
    // unseen in a queue.
    AnalyticsRepository repository(log, network, server.url(), {1, 1h});
    repository.init(environment);

    EXPECT_FALSE(repository.enabled());
    ASSERT_EQ(log.entries.size(), 1u);
    EXPECT_EQ(log.entries[0].level, LogLevel::error);
    EXPECT_EQ(log.entries[0].message, "Error while initializing PostHog");
    EXPECT_EQ(log.entries[0].error.value_or(""), QString::fromStdString(error));

    // Callers do not ask `enabled()` first, so these calls must do nothing on a disabled
    // repository.
    repository.identify("u1", "Ada", QStringLiteral("ada@example.com"));
    repository.notesAddedEvent();
    repository.changedSplitInboxFilterEvent("Groups");
    repository.reset();
  }
  // There is no event to wait for when nothing should come, so the event loop runs for a while to
  // give a stray request time to arrive.
  testing::pumpEvents(300ms);
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(AnalyticsTest, IdentifySendsNameAndOnlyAnExistingEmail) {
  auto repository = startedRepository(1);
  ASSERT_TRUE(repository->enabled());

  repository->identify("user-1", "Ada", std::nullopt);
  const auto withoutEmail = waitForEvent("$identify");
  ASSERT_TRUE(withoutEmail);
  // Compares the whole object, so a missing email must leave the key out; a null value would fail.
  EXPECT_EQ((*withoutEmail)["properties"]["$set"], (json{{"name", "Ada"}}));
  EXPECT_EQ((*withoutEmail)["properties"]["distinct_id"], "user-1");

  repository->identify("user-2", "Bob", QStringLiteral("bob@example.com"));
  // Waits for the count, because the first "$identify" would already satisfy a wait by name.
  testing::waitUntil([&] { return events().size() == 2; });
  EXPECT_EQ(events()[1]["properties"]["$set"],
            (json{{"name", "Bob"}, {"email", "bob@example.com"}}));

  for (const auto& batch : batches()) EXPECT_EQ(batch["api_key"], kApiKey);
  for (const auto& entry : logger.entries)
    EXPECT_THAT(entry.message.toStdString(), ::testing::Not(HasSubstr(kApiKey)));
}

// Two batches of three are filled in turn, with the user set and dropped again inside the second.
TEST_F(AnalyticsTest, EventsGoOutInBatchesUnderTheCurrentUser) {
  // The lifecycle event of the start and two more fill one batch of three.
  auto repository = startedRepository(3);
  repository->completedCommandByCommandBarEvent(std::nullopt);
  repository->composeChatDeletedEvent();
  testing::waitUntil([&] { return batches().size() == 1; });
  ASSERT_EQ(batches()[0]["batch"].size(), 3u);
  EXPECT_EQ(events()[0]["event"], "completed_command_by_command_bar_event");
  // A missing command name is sent as an empty string, not left out.
  EXPECT_EQ(events()[0]["properties"]["command_name"], "");
  EXPECT_EQ(events()[1]["event"], "compose_chat_closed_event");

  repository->searchFocusedEvent();
  repository->identify("user-1", "Ada", std::nullopt);
  repository->reset();
  repository->settingsOpenedEvent();
  testing::waitUntil([&] { return batches().size() == 2; });
  // No lifecycle event here, so the places are those of the calls: the search event, "$identify",
  // the settings event. `reset` adds no entry; otherwise the batch would have filled before the
  // settings event.
  const json second = batches()[1]["batch"];
  EXPECT_EQ(second[1]["event"], "$identify");
  EXPECT_EQ(second[2]["event"], "settings_opened_event");
  // After a reset the events belong to a new anonymous id, neither the user nor the first one.
  EXPECT_NE(second[2]["properties"]["distinct_id"], "user-1");
  EXPECT_NE(second[2]["properties"]["distinct_id"], events()[0]["properties"]["distinct_id"]);
}

// Pairs a call with the event it must produce. A missing source messenger becomes "UNKNOWN", and
// "if no reply" gives `is_regardless` false. The suggestion index is the place of the sent text, 2
// for "c" among "a", "b", "c"; a text that matches no suggestion, "edited", is sent with 0.
TEST_F(AnalyticsTest, MessengerEventsCarryStoredFormsFlagsAndIndexes) {
  const std::vector<std::pair<std::function<void(AnalyticsRepository&)>, json>> cases{
      {[](auto& r) { r.messageInButtonPressedEvent(std::nullopt, MessengerId::telegram); },
       {{"event", "message_in_button_pressed_event"},
        {"properties", {{"from_messenger_id", "UNKNOWN"}, {"to_messenger_id", "TELEGRAM"}}}}},
      {[](auto& r) {
         r.sendLaterMessageAddedEvent(MessengerId::imessage, SendLaterMessageType::ifNoReply);
       },
       {{"event", "send_later_message_added_event"},
        {"properties", {{"messenger_id", "IMESSAGE"}, {"is_regardless", false}}}}},
      {[](auto& r) {
         r.sendGeneratedMessageEvent(MessengerId::whatsapp, true, {"a", "b", "c"}, "c");
       },
       {{"event", "send_generated_message_event"},
        {"properties",
         {{"messenger_id", "WHATSAPP"}, {"is_personal", true}, {"suggestion_index", 2}}}}},
      {[](auto& r) { r.sendGeneratedMessageEvent(MessengerId::whatsapp, false, {"a"}, "edited"); },
       {{"event", "send_generated_message_event"},
        {"properties",
         {{"messenger_id", "WHATSAPP"}, {"is_personal", false}, {"suggestion_index", 0}}}}},
      {[](auto& r) { r.quickSetupMessangerOpenedEvent(MessengerId::whatsapp); },
       {{"event", "quick_setup_messanger_opened_event"},
        {"properties", {{"messenger_id", "WHATSAPP"}}}}},
      {[](auto& r) { r.screenViewEvent("SettingsRoute"); },
       {{"event", "$screen"}, {"properties", {{"$screen_name", "SettingsRoute"}}}}},
  };
  // One place per case and one for the lifecycle event, so the six cases make a batch of seven
  // that is posted when the last call is recorded. A new case needs no change here.
  auto repository = startedRepository(static_cast<int>(cases.size()) + 1);
  for (const auto& [record, expected] : cases) record(*repository);
  testing::waitUntil([&] { return !batches().empty(); });

  const auto sent = events();
  ASSERT_EQ(sent.size(), cases.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    const json& expected = cases[i].second;
    EXPECT_EQ(sent[i]["event"], expected["event"]);
    // Goes through the expected properties, so others that an event carries, such as the user id,
    // do not matter.
    for (const auto& [key, value] : expected["properties"].items()) {
      EXPECT_EQ(sent[i]["properties"][key], value) << expected["event"] << " " << key;
    }
  }
}

}  // namespace
}  // namespace lumra::core
