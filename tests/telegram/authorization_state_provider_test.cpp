/*
 * Checks how TDLib's authorization updates become the provider's own states, and which requests
 * the provider sends back while signing in and out. The first tests drive a lone provider through
 * an in-memory account, where the test picks the updates and answers. The next ones create
 * accounts over a scripted TDLib and compare the sequence of states with the requests that library
 * received. The last ones load the real library without a network. In a full run the parameters
 * come first: once they are accepted, TDLib asks for a phone number, and the provider turns that
 * into a QR code login.
 */
#include "telegram/engine/providers/authorization_state_provider.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine_accounts_fixture.h"
#include "testing/in_memory_account/in_memory_account.h"
#include "support/test_support.h"
#include "telegram/engine/accounts/tdlib_multi_manager.h"
#include "telegram/engine/tdlib_core_exception.h"
#include "telegram_test_support.h"

namespace lumra::telegram {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;
using testing::await;
using testing::InMemoryAccount;
using testing::waitUntil;

// Takes the state by value and moves it into the envelope, so a test can pass a braced literal
// with just the fields its case needs.
json authorizationUpdate(json state) {
  return {{"@type", "updateAuthorizationState"}, {"authorization_state", std::move(state)}};
}

// These values reappear in the setTdlibParameters request expected further down, so a change here
// has to be made there too. The trailing space in deviceModel must arrive unaltered, and
// databaseId has no field of its own in that request.
TdlibParameters accountParameters() {
  return {.apiId = 94575,
          .apiHash = "a3406de8d171bb422bb6ddf3bbd800e2",
          .systemLanguageCode = "en_GB",
          .databaseDirectory = "/support/tdlib/db-3",
          .filesDirectory = "/support/tg-files/client-3",
          .databaseEncryptionKey = "tgkGUID_3",
          .deviceModel = "MacBookPro18,3 ",
          .systemVersion = "MacOS 14.5",
          .applicationVersion = "1.2.3",
          .databaseId = 3};
}

// Members are destroyed in reverse order: the subscription goes first, then the vector its
// callback writes to, then the provider, and last the account the provider is attached to.
// Reordering them would let a callback outlive what it uses.
class AuthorizationStateProviderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Awaited so that the provider is connected to the account before a test delivers its first
    // update.
    await(provider.attach(account.toolbox()));
    sub = provider.listen([this](const AuthorizationState& state) { reported.push_back(state); });
  }
  InMemoryAccount account;
  AuthorizationStateProvider provider{accountParameters()};
  std::vector<AuthorizationState> reported;
  core::Subscription sub;
};

TEST_F(AuthorizationStateProviderTest, TdlibStatesBecomeTheEnginesOwn) {
  EXPECT_EQ(provider.state(), AuthorizationState(AuthorizationStateLoading{}));
  // The cases run in order on one provider, so each starts from the state the previous one left.
  // An empty second value means that nothing is reported and the state stays: WaitCode, for
  // example, must leave WaitingPassword{"cat"} in place, and Closing must leave LogOut.
  const std::vector<std::pair<json, std::optional<AuthorizationState>>> cases = {
      {{{"@type", "authorizationStateWaitOtherDeviceConfirmation"}, {"link", "tg://login?token=a"}},
       AuthorizationStateReadyToScanQr{"tg://login?token=a"}},
      {{{"@type", "authorizationStateWaitPassword"}, {"password_hint", "cat"}},
       AuthorizationStateWaitingPassword{"cat"}},
      // No login-code entry exists: these change nothing.
      {{{"@type", "authorizationStateWaitCode"}}, std::nullopt},
      {{{"@type", "authorizationStateWaitEmailAddress"}}, std::nullopt},
      {{{"@type", "authorizationStateReady"}}, AuthorizationStateReady{}},
      {{{"@type", "authorizationStateLoggingOut"}}, AuthorizationStateLogOut{}},
      {{{"@type", "authorizationStateClosing"}}, std::nullopt},
      {{{"@type", "authorizationStateClosed"}}, AuthorizationStateClosed{}},
  };
  for (const auto& [tdlibState, expected] : cases) {
    const AuthorizationState before = provider.state();
    // Drops what earlier cases reported, so that the comparison below sees this case's states
    // alone and also catches a state reported twice.
    reported.clear();
    account.deliverAll({authorizationUpdate(tdlibState)});
    if (expected) {
      waitUntil([&] { return !reported.empty(); });
      EXPECT_EQ(reported, std::vector<AuthorizationState>{*expected}) << tdlibState.dump();
      EXPECT_EQ(provider.state(), *expected);
    } else {
      // The absence of a report can't be waited for, so the event loop runs for 20 ms to give an
      // unwanted one the chance to show up.
      testing::pumpEvents(20ms);
      EXPECT_TRUE(reported.empty()) << tdlibState.dump();
      EXPECT_EQ(provider.state(), before) << tdlibState.dump();
    }
  }
  // None of the states in the table calls for a request; the ones that do have tests of their own.
  EXPECT_TRUE(account.sent().empty());
}

TEST_F(AuthorizationStateProviderTest, PhoneNumberRequestAsksForAQrCodeLogin) {
  account.deliverAll({authorizationUpdate({{"@type", "authorizationStateWaitPhoneNumber"}})});
  EXPECT_EQ(provider.state(), AuthorizationState(AuthorizationStateRequestingQr{}));
  // An ASSERT, because the next line indexes the first request and must not run on an empty list.
  ASSERT_EQ(account.sent().size(), 1u);
  EXPECT_EQ(account.sent()[0],
            (json{{"@type", "requestQrCodeAuthentication"}, {"other_user_ids", json::array()}}));
}

TEST_F(AuthorizationStateProviderTest, PasswordCheckAnswers) {
  testing::EngineLogCapture log;
  // The typed password selects the answer: success, the error for a wrong password, an unrelated
  // error, or nothing at all for any other text. An empty optional leaves the request unanswered.
  account.answerWith("checkAuthenticationPassword", [](const json& request) -> std::optional<json> {
    const std::string password = request["password"];
    if (password == "right") return json{{"@type", "ok"}};
    if (password == "wrong")
      return json{{"@type", "error"}, {"code", 400}, {"message", "PASSWORD_HASH_INVALID"}};
    if (password == "flood")
      return json{
          {"@type", "error"}, {"code", 429}, {"message", "Too Many Requests: retry after 30"}};
    return std::nullopt;
  });
  EXPECT_TRUE(await(provider.setPassword("right")));
  // PASSWORD_HASH_INVALID is an ordinary outcome and comes back as false. Other errors, like the
  // 429 below, are thrown, so a caller can tell a mistyped password from a failed check.
  EXPECT_FALSE(await(provider.setPassword("wrong")));

  try {
    await(provider.setPassword("flood"));
    // Reached only if the call returned normally. It records a failure without throwing, so the
    // handler below is not entered by mistake.
    ADD_FAILURE() << "another TDLib error passed";
  } catch (const TdlibCoreException& e) {
    EXPECT_EQ(e.message(), "Too Many Requests: retry after 30");
    EXPECT_EQ(e.source(), "AuthorizationStateProvider");
    EXPECT_EQ(e.code(), 429);
  }
  EXPECT_TRUE(log.lines().contains(
      "AuthorizationStateProvider Got TdError[429]: Too Many Requests: retry after 30 on "
      "setPassword()"));

  // Silence is no success: the caller keeps the typed password.
  EXPECT_THROW(await(provider.setPassword("unanswered")), TdlibCoreException);
  EXPECT_TRUE(
      log.lines().contains("AuthorizationStateProvider No answer to the password check in time"));
  // The filter matches substrings, so a log line fails this check wherever one of the four words
  // stands in it, even inside a longer message.
  for (const char* password : {"right", "wrong", "flood", "unanswered"}) {
    EXPECT_TRUE(log.lines().filter(password).isEmpty()) << password;
  }
}

TEST_F(AuthorizationStateProviderTest, ParametersGoOutWhileTheFirstRequestForThemIsHandled) {
  // Registered before the update is delivered, because the provider sends its request while
  // handling that update.
  account.answer("setTdlibParameters", {{"@type", "ok"}});
  account.deliverAll({authorizationUpdate({{"@type", "authorizationStateWaitTdlibParameters"}})});
  // The provider holds them from the start: no look-up of the account, no later try.
  ASSERT_EQ(account.sent().size(), 1u);
  // The database key travels as base64: the nine bytes of tgkGUID_3 become the twelve characters
  // dGdrR1VJRF8z. The other account values go out exactly as given.
  EXPECT_EQ(account.sent()[0],
            (json{{"@type", "setTdlibParameters"},
                  {"use_test_dc", false},
                  {"database_directory", "/support/tdlib/db-3"},
                  {"files_directory", "/support/tg-files/client-3"},
                  {"database_encryption_key", "dGdrR1VJRF8z"},
                  {"use_file_database", true},
                  {"use_chat_info_database", true},
                  {"use_message_database", true},
                  {"use_secret_chats", false},
                  {"api_id", 94575},
                  {"api_hash", "a3406de8d171bb422bb6ddf3bbd800e2"},
                  {"system_language_code", "en_GB"},
                  {"device_model", "MacBookPro18,3 "},
                  {"system_version", "MacOS 14.5"},
                  {"application_version", "1.2.3"}}));
  // The request is already out, but acceptance depends on the ok answer, which may be processed
  // later; hence a wait instead of a direct check.
  waitUntil([&] { return provider.parametersAccepted(); });
}

// --- an account over the scripted TDLib ---

class ScriptedAuthorizationTest : public testing::EngineAccountsTest {
 protected:
  void SetUp() override { useLibrary(testing::fakeTdjsonPath()); }
  AuthorizationStateProvider& provider(int clientId) {
    return TdlibMultiManager::instance().fromClientId(clientId)->providers().authorizationState;
  }
  // Static, so that a lambda without captures can call it inside a wait. The default in value()
  // lets a request without a type be skipped instead of throwing.
  static std::vector<json> sentOfType(const std::string& type) {
    std::vector<json> found;
    for (const auto& request : testing::FakeTdjson::sent()) {
      if (request.value("@type", "") == type) found.push_back(request);
    }
    return found;
  }
};

TEST_F(ScriptedAuthorizationTest, QrSignInWithPasswordThenLogOut) {
  testing::EngineLogCapture log;
  const int clientId = startScriptedAccount(0, {"common", "sign_in", "chats"});
  auto& auth = provider(clientId);
  EXPECT_EQ(states->waitFor<AuthorizationStateReadyToScanQr>().link,
            "tg://login?token=c2NyaXB0ZWQtbG9naW4");
  EXPECT_EQ(states->waitFor<AuthorizationStateWaitingPassword>().passwordHint, "my hint");

  // A wrong password leaves the sign-in where it was: the second attempt works on the same state,
  // and WaitingPassword appears just once in the sequence compared below.
  EXPECT_FALSE(await(auth.setPassword("hunter3")));
  EXPECT_TRUE(await(auth.setPassword("hunter2")));
  states->waitFor<AuthorizationStateReady>();
  // Signed in: the account's providers do their authorised work.
  waitUntil([] { return sentOfType("getScopeNotificationSettings").size() == 3; });

  await(auth.logout());
  states->waitFor<AuthorizationStateClosed>();
  // Compares the whole history, so a missing, repeated or reordered state fails even though the
  // waits above would have passed.
  EXPECT_EQ(states->seen(),
            (std::vector<AuthorizationState>{
                AuthorizationStateLoading{}, AuthorizationStateRequestingQr{},
                AuthorizationStateReadyToScanQr{"tg://login?token=c2NyaXB0ZWQtbG9naW4"},
                AuthorizationStateWaitingPassword{"my hint"}, AuthorizationStateReady{},
                AuthorizationStateLogOut{}, AuthorizationStateClosed{}}));

  const auto parameters = sentOfType("setTdlibParameters");
  ASSERT_EQ(parameters.size(), 1u);
  const auto& user = *TdlibMultiManager::instance().fromClientId(clientId);
  EXPECT_EQ(parameters[0]["database_encryption_key"],
            user.parameters().databaseEncryptionKey.toBase64().toStdString());
  EXPECT_EQ(parameters[0]["database_directory"], user.parameters().databaseDirectory.toStdString());
  EXPECT_EQ(parameters[0]["api_id"], 1);
  EXPECT_EQ(parameters[0]["use_message_database"], true);
  EXPECT_EQ(parameters[0]["use_secret_chats"], false);
  // The prefix "hunter" covers both passwords typed above. The database key is looked for in its
  // raw form and in the base64 form the request carries.
  for (const QString& secret :
       {QString("hunter"), QString::fromUtf8(user.parameters().databaseEncryptionKey),
        QString::fromUtf8(user.parameters().databaseEncryptionKey.toBase64())}) {
    EXPECT_TRUE(log.lines().filter(secret).isEmpty()) << secret.toStdString();
  }
}

TEST_F(ScriptedAuthorizationTest, ParametersAreSentAgainAfterARefusalAndNeverAfterAnOk) {
  testing::EngineLogCapture log;
  const std::string asked =
      R"({"@type": "updateAuthorizationState", "authorization_state": {"@type": "authorizationStateWaitTdlibParameters"}})";
  const std::string phone =
      R"({"@type": "updateAuthorizationState", "authorization_state": {"@type": "authorizationStateWaitPhoneNumber"}})";
  // The extra script refuses the first setTdlibParameters and asks for the parameters again, then
  // answers ok. After that ok it emits the same question once more, followed by the phone number
  // state, each script object on a line of its own.
  const int clientId = startScriptedAccount(
      0, {"common"},
      R"({"on": {"@type": "setTdlibParameters"}, "answer": {"@type": "error", "code": 400, "message": "Valid api_id must be provided"}, "emit": [)" +
          asked + "]}\n" +
          R"({"on": {"@type": "setTdlibParameters"}, "answer": {"@type": "ok"}, "also": true})" +
          "\n" + R"({"on": {"@type": "setTdlibParameters"}, "emit": [)" + asked + ", " + phone +
          R"(], "delay_ms": 10})" + "\n");
  EXPECT_EQ(states->waitFor<AuthorizationStateParametersRefused>().message,
            "Valid api_id must be provided");
  // The phone number state is emitted after the repeated question, so once this state is reached
  // the question has been handled. A count of two then proves that it caused no third request.
  states->waitFor<AuthorizationStateRequestingQr>();
  EXPECT_EQ(sentOfType("setTdlibParameters").size(), 2u);
  EXPECT_TRUE(provider(clientId).parametersAccepted());
  EXPECT_EQ(log.lines().filter("Failed to send TDLib parameters, killing the app.").size(), 1);
}

// --- the real library, offline ---

class RealAuthorizationTest : public testing::EngineAccountsTest {
 protected:
  void SetUp() override {
    testing::quietRealTdlib();
    useLibrary(testing::realTdjsonPath());
  }
};

TEST_F(RealAuthorizationTest, ParametersLeadToAQrCodeRequest) {
  const int clientId = await(TdlibMultiManager::instance().create(0), 20s);
  auto& auth = TdlibMultiManager::instance().fromClientId(clientId)->providers().authorizationState;
  waitUntil([&] { return std::holds_alternative<AuthorizationStateRequestingQr>(auth.state()); });
  EXPECT_TRUE(auth.parametersAccepted());
}

// What a build without its own API id meets.
TEST_F(RealAuthorizationTest, AnApiIdOfZeroIsRefusedAsAStateOfItsOwn) {
  // A copy of the environment is changed and set before create(), so that the new account starts
  // with the zero id.
  auto environment = TdlibMultiManager::instance().environment();
  environment.parameters.apiId = 0;
  TdlibMultiManager::instance().setEnvironment(environment);
  const int clientId = await(TdlibMultiManager::instance().create(0), 20s);
  auto& auth = TdlibMultiManager::instance().fromClientId(clientId)->providers().authorizationState;
  // The refusal shows up as a state, so the test polls the provider instead of expecting create()
  // to throw. std::get below depends on this alternative being the current one.
  waitUntil(
      [&] { return std::holds_alternative<AuthorizationStateParametersRefused>(auth.state()); });
  EXPECT_FALSE(std::get<AuthorizationStateParametersRefused>(auth.state()).message.empty());
  EXPECT_FALSE(auth.parametersAccepted());
}

}  // namespace
}  // namespace lumra::telegram
