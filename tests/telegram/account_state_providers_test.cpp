/*
 * Tests three providers that keep account state: the connection state, the options and the
 * notification settings per scope. Each test attaches a provider to an in-memory account, then
 * delivers updates or scripts answers, and compares the provider's state with the requests the
 * account recorded. Updates change the state without a request, while look-ups and the load after
 * authorisation send requests whose failures must leave no partial state behind.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "testing/in_memory_account/in_memory_account.h"
#include "support/test_support.h"
#include "telegram/engine/providers/connection_state_provider.h"
#include "telegram/engine/providers/options_provider.h"
#include "telegram/engine/providers/scope_notification_settings_provider.h"
#include "telegram/engine/tdlib_core_exception.h"

namespace lumra::telegram {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;
using testing::await;
using testing::InMemoryAccount;
using testing::waitUntil;

// Wraps a value in the update that TDLib sends for a changed option.
json option(const char* name, json value) {
  return {{"@type", "updateOption"}, {"name", name}, {"value", std::move(value)}};
}

TEST(ConnectionStateProviderTest, StartsConnectingAndFollowsTdlib) {
  InMemoryAccount account;
  ConnectionStateProvider provider;
  await(provider.attach(account.toolbox()));
  // The state is already usable before the first update arrives.
  EXPECT_EQ(provider.state()["@type"], "connectionStateConnecting");
  account.deliverAll(
      {{{"@type", "updateConnectionState"}, {"state", {{"@type", "connectionStateReady"}}}}});
  EXPECT_EQ(provider.state()["@type"], "connectionStateReady");
}

class OptionsProviderTest : public ::testing::Test {
 protected:
  // The listener is added after the attach, so `notified` counts from zero for what the test
  // itself causes.
  void SetUp() override {
    await(provider.attach(account.toolbox()));
    sub = provider.addListener([this] { ++notified; });
  }
  InMemoryAccount account;
  OptionsProvider provider;
  int notified = 0;
  // Declared last and so destroyed first, while the provider and the counter used by the listener
  // still exist.
  core::Subscription sub;
};

TEST_F(OptionsProviderTest, ReportedOptionsAreStoredConvertedAndServedWithoutARequest) {
  account.deliverAll(
      {option("my_id", {{"@type", "optionValueInteger"}, {"value", "777"}}),
       option("is_location_visible", {{"@type", "optionValueBoolean"}, {"value", true}}),
       option("version", {{"@type", "optionValueString"}, {"value", "1.8.52"}})});
  // One notification per option, even though the three updates were delivered together.
  EXPECT_EQ(notified, 3);
  EXPECT_EQ(await(provider.getMaybeCached("my_id")), OptionValue(std::int64_t(777)));
  EXPECT_EQ(provider.options().at("is_location_visible"), OptionValue(true));
  EXPECT_EQ(provider.options().at("version"), OptionValue(std::string("1.8.52")));
  // The look-up of my_id was served from the stored value.
  EXPECT_TRUE(account.sent().empty());
}

TEST_F(OptionsProviderTest, MissingOrEmptyOptionIsAskedForAndTheAnswerStored) {
  // An empty value is stored as a key without a value: contains() is true, yet the entry tests
  // false. getMaybeCached must treat this like a missing option and ask.
  account.deliverAll({option("my_id", {{"@type", "optionValueEmpty"}})});
  ASSERT_TRUE(provider.options().contains("my_id"));
  EXPECT_FALSE(provider.options().at("my_id"));

  account.answer("getOption", {{"@type", "optionValueInteger"}, {"value", "42"}});
  EXPECT_EQ(await(provider.getMaybeCached("my_id")), OptionValue(std::int64_t(42)));
  // Compares the whole list, so a second request or an extra field would fail here.
  EXPECT_EQ(account.sent(), (std::vector<json>{{{"@type", "getOption"}, {"name", "my_id"}}}));
  EXPECT_EQ(provider.options().at("my_id"), OptionValue(std::int64_t(42)));
}

TEST_F(OptionsProviderTest, FailedLookUpYieldsNothingAndStoresNothing) {
  account.answer("getOption", {{"@type", "error"}, {"code", 400}, {"message", "Option not found"}});
  // An error answer comes back as an empty result and is not thrown. Nothing is stored, so the
  // listener is not called either.
  EXPECT_FALSE(await(provider.get("unknown")));
  EXPECT_FALSE(provider.options().contains("unknown"));
  EXPECT_EQ(notified, 0);
}

// Turns the completer's wait into a task that await() can drive. The completer is taken by value,
// so the coroutine holds its own copy while suspended, and `arrival` is a named local that lives
// until the wait ends.
QCoro::Task<AllScopesNotificationSettings> waitForInitial(
    core::Completer<AllScopesNotificationSettings> initial) {
  auto arrival = initial.wait();
  co_return co_await arrival;
}

// The mute time serves as a marker that tells the scopes' settings apart in the comparisons.
json scopeSettings(int muteFor) {
  return {{"@type", "scopeNotificationSettings"}, {"mute_for", muteFor}};
}

class ScopeSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override { await(provider.attach(account.toolbox())); }
  // Each scope answers with settings muted for its position (1, 2, 3), unless `failing`.
  void answerScopes(const char* failing = nullptr) {
    // The marker follows the scope named in the request, not the order of asking, so a load that
    // mixed up its results would show. Returning no value for the `failing` scope makes that
    // request fail.
    account.answerWith("getScopeNotificationSettings",
                       [failing](const json& request) -> std::optional<json> {
                         const std::string scope = request["scope"]["@type"];
                         if (failing && scope == failing) return std::nullopt;
                         if (scope == "notificationSettingsScopeChannelChats")
                           return scopeSettings(1);
                         if (scope == "notificationSettingsScopeGroupChats")
                           return scopeSettings(2);
                         return scopeSettings(3);
                       });
  }
  // Null while the state holds anything but loaded settings. The pointer leads into the provider's
  // own state, so the tests call this again after each change and do not keep it.
  const AllScopesNotificationSettings* loaded() const {
    return std::get_if<AllScopesNotificationSettings>(&provider.state());
  }
  InMemoryAccount account;
  ScopeNotificationSettingsProvider provider;
};

TEST_F(ScopeSettingsTest, AuthorisationLoadsTheThreeScopesInTurn) {
  answerScopes();
  await(provider.onAuthorized());
  ASSERT_TRUE(loaded());
  EXPECT_EQ(*loaded(),
            (AllScopesNotificationSettings{scopeSettings(1), scopeSettings(2), scopeSettings(3)}));
  std::vector<std::string> asked;
  // The stored result alone would not reveal the order of the requests, so it is read from the
  // account's record.
  for (const auto& request : account.sent()) asked.push_back(request["scope"]["@type"]);
  EXPECT_EQ(asked, (std::vector<std::string>{"notificationSettingsScopeChannelChats",
                                             "notificationSettingsScopeGroupChats",
                                             "notificationSettingsScopePrivateChats"}));
  // Waiting after the load has finished still yields the settings.
  EXPECT_EQ(await(waitForInitial(provider.initialStateFuture())), *loaded());
  // A later authorisation reloads without failing.
  await(provider.onAuthorized());
}

TEST_F(ScopeSettingsTest, OneScopeFailingLeavesAllUnloaded) {
  answerScopes("notificationSettingsScopeGroupChats");
  // Caught by hand, since the message and the source are checked as well as the type; ADD_FAILURE
  // covers the case where nothing is thrown.
  try {
    await(provider.onAuthorized());
    ADD_FAILURE() << "the load did not fail";
  } catch (const TdlibCoreException& e) {
    EXPECT_EQ(e.message(), "Failed to get all scopes notification settings");
    EXPECT_EQ(e.source(), "ScopeNotificationSettingsProvider");
  }
  // The channel scope had an answer, but settings are stored for the three scopes together or not
  // at all. The initial state stays incomplete too.
  EXPECT_FALSE(loaded());
  EXPECT_FALSE(provider.initialStateFuture().isCompleted());
}

TEST_F(ScopeSettingsTest, UpdatesApplyOnlyOnceLoaded) {
  const json groupsMuted = {{"@type", "updateScopeNotificationSettings"},
                            {"scope", {{"@type", "notificationSettingsScopeGroupChats"}}},
                            {"notification_settings", scopeSettings(99)}};
  // Arrives before the load and is dropped, not kept for later: after the load the groups show 2
  // from the answer, not 99.
  account.deliverAll({groupsMuted});
  EXPECT_FALSE(loaded());
  answerScopes();
  await(provider.onAuthorized());
  EXPECT_EQ(loaded()->groups, scopeSettings(2));

  // The same update now replaces the groups' settings and leaves the other scopes alone, turning
  // 1, 2, 3 into 1, 99, 3.
  account.deliverAll({groupsMuted});
  EXPECT_EQ(*loaded(),
            (AllScopesNotificationSettings{scopeSettings(1), scopeSettings(99), scopeSettings(3)}));
}

}  // namespace
}  // namespace lumra::telegram
