/*
 * Takes the chat module through its life with a scripted fake TDLib, and once with the real
 * library: start, sign-in, reconnect, log-out, disposal and a new module straight after. The work
 * is asynchronous, so tests wait on the module's status, the authorization state or the requests
 * sent, and pump events for a while to show that nothing more follows. The current account and the
 * client manager are singletons that outlive a module. Comparing the current client id with the
 * earlier one, and with the manager's list, shows whether the account was replaced and whether an
 * old client was left over.
 */
#include "telegram/module/tg_chat_module.h"

#include <gtest/gtest.h>

#include "core/ids/telegram_object_id.h"
#include "telegram/engine/accounts/current_account.h"
#include "telegram/engine/accounts/tdlib_multi_manager.h"
#include "telegram/engine/accounts/tdlib_user_manager.h"
#include "telegram/engine/runtime/settings.h"
#include "telegram/engine/tdlib/td_fields.h"
#include "telegram_test_support.h"
#include "tg_module_fixture.h"

namespace lumra::telegram {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;
using core::ChatModuleStatus;
using testing::await;
using testing::FakeTdjson;
using testing::waitUntil;

// Makes one script line. `on` may carry further fields besides the type, such as a phone number,
// to answer one particular request differently from others of its type.
std::string rule(json on, json answer) {
  return json{{"on", std::move(on)}, {"answer", std::move(answer)}, {"repeat", true}}.dump() + "\n";
}

class ScriptedModuleTest : public testing::TgModuleTest {
 protected:
  // Looks at the present value only, so a status that already holds passes at once. After an event
  // that leaves and regains the same status, a test needs a second condition.
  void waitForStatus(ChatModuleStatus status) {
    waitUntil([&] { return module->status().value() == status; });
  }
  // The current account asks for a QR code (the script's other device then scans it at once).
  void waitForQrCodeRequest() {
    // Requests of earlier accounts stay in the list, so the client id must match too. A request
    // without an id reads as 0.
    waitUntil([&] {
      for (const auto& request : sent("requestQrCodeAuthentication"))
        if (request.value("@client_id", 0) == CurrentAccount::instance().state()) return true;
      return false;
    });
  }
};

// Hands the library out once released, as a first download does.
class HeldTdlib final : public TdlibLibrarySource {
 public:
  // The completer is a copy; the test completes its own, and the two share one state, so that
  // releases the wait in `obtain`.
  HeldTdlib(QString path, core::Completer<> release)
      : _path(std::move(path)), _release(std::move(release)) {}
  QCoro::Task<QString> obtain(Progress) override {
    auto released = _release.wait();
    co_await released;
    co_return _path;
  }

 private:
  QString _path;
  core::Completer<> _release;
};

// Adds nothing to the fixture, but keeps the real library's test in a suite apart from the
// scripted ones.
class RealModuleTest : public testing::TgModuleTest {};

// Offline and signed out, the real library asks for a sign-in.
TEST_F(RealModuleTest, StartsTheRealLibraryWithItsProgressAndAsksForASignIn) {
  testing::quietRealTdlib();
  makeModule(testing::realTdjsonPath());
  // The listeners are in place before `init`, so the first steps are not missed. The starting
  // value 0.0 is readable but not reported, which is why the list below begins with 0.9.
  std::vector<double> progress;
  auto following = module->initProgress().listen([&](const double& p) { progress.push_back(p); });
  std::vector<ChatModuleStatus> statuses;
  auto statusFollowing =
      module->status().listen([&](const ChatModuleStatus& s) { statuses.push_back(s); });
  EXPECT_EQ(module->initProgress().value(), 0.0);
  await(module->init(), 30s);
  EXPECT_EQ(progress, (std::vector<double>{0.9, 0.95, 1.0}));
  // `init` ends before the sign-in state is known, so the status needs a wait of its own.
  waitUntil([&] { return module->status().value() == ChatModuleStatus::unauthorized; }, 30s);
  EXPECT_EQ(statuses.front(), ChatModuleStatus::initing);
}

TEST_F(ScriptedModuleTest, TheSameReadyStateTwiceStartsOneSync) {
  // Reports a ready connection 50 ms after the parameters are sent; the test waits for it so that
  // the sync count is read after that update.
  const std::string connectionReady =
      json{{"on", {{"@type", "setTdlibParameters"}}},
           {"emit",
            {{{"@type", "updateConnectionState"}, {"state", {{"@type", "connectionStateReady"}}}}}},
           {"delay_ms", 50},
           {"also", true},
           {"repeat", true}}
          .dump() +
      "\n";
  start({"common", "signed_in"}, connectionReady);
  waitForStatus(ChatModuleStatus::ready);
  auto& connection = CurrentAccount::instance().user().providers().connectionState;
  // Reading the state throws while none is known, which the poll takes as "not yet".
  waitUntil([&] {
    try {
      return td::typeOf(connection.state()) == "connectionStateReady";
    } catch (const std::exception&) {
      return false;
    }
  });
  // A second sync would need the event loop to show itself, so it gets another 50 ms before the
  // count is read.
  testing::pumpEvents(50ms);
  EXPECT_EQ(dialogs->syncs, 1);
}

TEST_F(ScriptedModuleTest, AClosedAccountIsReconnectedOnceAndTheNextReadyWaitsForIt) {
  start({"common", "sign_in"},
        rule({{"@type", "registerDevice"}}, {{"@type", "pushReceiverId"}, {"id", 1}}));
  // Asked for before anyone is signed in: the call stays pending and sends the token once the
  // password has been accepted.
  auto first = module->sendFcmToken("token-1");
  waitUntil(
      [&] { return std::holds_alternative<AuthorizationStateWaitingPassword>(auth().state()); });
  EXPECT_TRUE(sent("registerDevice").empty());
  EXPECT_TRUE(await(auth().setPassword("hunter2")));
  await(std::move(first));
  ASSERT_EQ(sent("registerDevice").size(), 1u);
  EXPECT_EQ(sent("registerDevice")[0]["device_token"]["token"], "token-1");

  const int before = CurrentAccount::instance().state();
  // The closed state is handed in directly, and the module answers by starting a new account.
  module->onAuthStateChanged(AuthorizationStateClosed{});
  // Sent straight after the close, this token must wait for the new account's sign-in and not go
  // to the closed one.
  auto second = module->sendFcmToken("token-2");
  // The id shows that the account was replaced, the state that the new one has got as far as the
  // password.
  waitUntil([&] {
    return CurrentAccount::instance().state() != before &&
           std::holds_alternative<AuthorizationStateWaitingPassword>(auth().state());
  });
  EXPECT_EQ(module->status().value(), ChatModuleStatus::unauthorized);
  // Two in total: one for the first start and one for the reconnect.
  EXPECT_EQ(sent("setTdlibParameters").size(), 2u);
  EXPECT_EQ(TdlibMultiManager::instance().clientIds().size(), 1u);
  EXPECT_EQ(sent("registerDevice").size(), 1u);
  EXPECT_TRUE(await(auth().setPassword("hunter2")));
  await(std::move(second));
  EXPECT_EQ(sent("registerDevice").size(), 2u);
}

// Two Closed states must not tear down an engine that is starting: the second reconnect waits.
TEST_F(ScriptedModuleTest, AReconnectAskedForDuringOneFollowsItOnce) {
  start({"common", "signed_in"});
  waitForStatus(ChatModuleStatus::ready);
  // The first closed state starts a reconnect and the other two arrive during it. They merge into
  // one follow-up, so the engine starts 1 + 2 = 3 times and not four.
  for (int i = 0; i < 3; ++i) module->onAuthStateChanged(AuthorizationStateClosed{});
  // The status alone would not do, since it may still be ready from before the reconnects; the
  // count of starts makes sure they have happened.
  waitUntil([&] {
    return sent("setTdlibParameters").size() >= 3 &&
           module->status().value() == ChatModuleStatus::ready;
  });
  // Gives a fourth start time to appear before the count is checked for equality.
  testing::pumpEvents(100ms);
  EXPECT_EQ(sent("setTdlibParameters").size(), 3u);
  EXPECT_EQ(TdlibMultiManager::instance().clientIds().size(), 1u);
}

TEST_F(ScriptedModuleTest, ChatsAreCreatedWithKnownAndFoundUsers) {
  const json userChat = {
      {"@type", "chat"}, {"id", 70}, {"type", {{"@type", "chatTypePrivate"}, {"user_id", 7}}}};
  // The rules for the known number and the known name stand before the general ones of the same
  // type, which turn other people into errors.
  start({"common", "signed_in"},
        rule({{"@type", "searchUserByPhoneNumber"}, {"phone_number", "+15550007"}},
             {{"@type", "user"}, {"id", 7}}) +
            rule({{"@type", "searchUserByPhoneNumber"}},
                 {{"@type", "error"}, {"code", 404}, {"message", "Not Found"}}) +
            rule({{"@type", "searchPublicChat"}, {"username", "ann"}},
                 {{"@type", "chat"},
                  {"id", 80},
                  {"type", {{"@type", "chatTypePrivate"}, {"user_id", 8}}}}) +
            rule({{"@type", "searchPublicChat"}},
                 {{"@type", "error"}, {"code", 400}, {"message", "USERNAME_NOT_OCCUPIED"}}) +
            rule({{"@type", "createPrivateChat"}}, userChat) +
            rule({{"@type", "createNewBasicGroupChat"}},
                 {{"@type", "createdBasicGroupChat"}, {"chat_id", -90}}));
  waitForStatus(ChatModuleStatus::ready);

  struct Case {
    std::vector<core::UnifiedObjectId> participants;
    QStringList identifiers;
    qint64 chat;
    const char* created;
  };
  // One user in all gives a private chat, more give a group. In the second row the number is found
  // as user 7, so chat 70 is opened. In the third, "ann" leads to a private chat with user 8,
  // which together with the given 7 makes the group -90.
  const Case cases[] = {
      {{core::TelegramObjectId(7)}, {}, 70, "createPrivateChat"},
      {{}, {"+15550007"}, 70, "createPrivateChat"},
      {{core::TelegramObjectId(7)}, {"ann"}, -90, "createNewBasicGroupChat"},
  };
  for (const auto& c : cases) {
    // The first two rows create the same kind of chat, so the count is compared with the one
    // before and not with 1.
    const auto before = sent(c.created).size();
    const auto id =
        await(module->createChat(QString("Hikers"), "hi", c.participants, c.identifiers));
    EXPECT_EQ(id.as<core::TelegramObjectId>().nativeValue(), c.chat);
    EXPECT_EQ(sent(c.created).size(), before + 1);
    ASSERT_FALSE(dialogs->sent.empty());
    EXPECT_EQ(dialogs->sent.back()->dialogId.value(), core::TelegramObjectId(c.chat).value());
  }
  // The given participants come first and the found ones after them.
  EXPECT_EQ(sent("createNewBasicGroupChat").back()["user_ids"], (json{7, 8}));

  const auto groupsBefore = sent("createNewBasicGroupChat").size();
  try {
    // "ann" is known by now; the other two are not found. The error names both, in the order
    // given, and one unknown person is enough to create nothing.
    await(module->createChat(std::nullopt, "hi", {}, {"ann", "nobody", "+10000000"}));
    ADD_FAILURE() << "a chat with unknown people was created";
  } catch (const std::exception& error) {
    EXPECT_STREQ(error.what(), "Failed to find user id for unknown participant: nobody, +10000000");
  }
  EXPECT_EQ(sent("createNewBasicGroupChat").size(), groupsBefore);

  // A found identifier is asked of TDLib once.
  const auto asked = sent("searchPublicChat").size();
  EXPECT_TRUE(await(module->userIdentificatorIsValid("ann")));
  EXPECT_EQ(sent("searchPublicChat").size(), asked);
  // A miss is not remembered: asking for the unknown name again costs another request.
  EXPECT_FALSE(await(module->userIdentificatorIsValid("nobody")));
  EXPECT_EQ(sent("searchPublicChat").size(), asked + 1);
}

TEST_F(ScriptedModuleTest, LogOutStoresTheSetupStepAndReachesAFreshAccountsQrCode) {
  start({"common", "signed_in"});
  waitForStatus(ChatModuleStatus::ready);
  const int before = CurrentAccount::instance().state();
  // The scripts must be in place before the log-out, because it brings up the fresh account before
  // it returns.
  FakeTdjson::playScripts({"common", "sign_in"});
  await(module->logout(), 30s);
  EXPECT_EQ(Settings::instance().get<int>(V1Settings::currentSetupStep), 3);
  EXPECT_EQ(Settings::instance().get<int>(V1Settings::lastDatabaseId), 0);
  // Exactly one client, with a new id: the old account was gone when the log-out ended.
  ASSERT_EQ(TdlibMultiManager::instance().clientIds().size(), 1u);
  EXPECT_NE(CurrentAccount::instance().state(), before);
  EXPECT_EQ(CurrentAccount::instance().user().databaseId(), 0);
  waitForQrCodeRequest();
  EXPECT_EQ(module->status().value(), ChatModuleStatus::unauthorized);
}

// The window gaining the focus while the library is still on its way leaves the start alone.
TEST_F(ScriptedModuleTest, ACheckWhileTheLibraryIsFetchedLeavesTheStartToReachTheQrCode) {
  core::Completer<> release;
  makeModule(std::make_unique<HeldTdlib>(testing::fakeTdjsonPath(), release));
  FakeTdjson::playScripts({"common", "sign_in"});
  // The start gets as far as the library source and waits there for the release.
  auto starting = module->init();
  // This returns while the library is still held, so the check does not wait for the start.
  await(aggregator->checkConnection());
  release.complete();
  await(std::move(starting));
  waitForQrCodeRequest();
  EXPECT_EQ(module->status().value(), ChatModuleStatus::unauthorized);
}

// An app sign-out and a sign-in straight after: the new module follows a new account, and the
// old one hears TDLib close it.
TEST_F(ScriptedModuleTest, AModuleBuiltRightAfterADisposedOneFollowsANewAccount) {
  // Captures from before the first start, so the log covers the closing of the old account as
  // well.
  testing::EngineLogCapture log;
  start({"common", "signed_in"});
  waitForStatus(ChatModuleStatus::ready);
  const int ending = CurrentAccount::instance().state();
  aggregator->dispose();
  aggregator.reset();

  makeModule(testing::fakeTdjsonPath());
  await(module->init());
  waitForStatus(ChatModuleStatus::ready);
  const int current = CurrentAccount::instance().state();
  EXPECT_NE(current, ending);
  // The list holds the new client alone, so the disposed module's client is no longer registered.
  EXPECT_EQ(TdlibMultiManager::instance().clientIds(), std::vector<int>{current});
  EXPECT_EQ(dialogs->syncs, 1);
  EXPECT_FALSE(log.lines().join("\n").contains("Not closed in time"));
}

// An app sign-out while a reconnect starts the engine again (TDLib closed the client on its
// own): that start stops instead of reaching the module's freed parts or bringing an account
// up, and the sign-in straight after follows one fresh account.
TEST_F(ScriptedModuleTest, ASignOutDuringAReconnectCallsItsStartOff) {
  start({"common", "signed_in"});
  waitForStatus(ChatModuleStatus::ready);
  module->onAuthStateChanged(AuthorizationStateClosed{});
  // The closed account has gone; the engine's start is on its way.
  waitUntil([] {
    return !TdlibMultiManager::instance().fromClientId(CurrentAccount::instance().state());
  });
  aggregator->dispose();
  aggregator.reset();

  makeModule(testing::fakeTdjsonPath());
  // The new module starts while the earlier start may still be on its way, and must not end up
  // with that one's account.
  await(module->init());
  waitForStatus(ChatModuleStatus::ready);
  // Lets the called-off start run on for 200 ms, so that an account it brought up would be in the
  // list below.
  testing::pumpEvents(200ms);
  EXPECT_EQ(TdlibMultiManager::instance().clientIds(),
            std::vector<int>{CurrentAccount::instance().state()});
}

// The values index `kNoAccountNames`, so both must keep the same order: `afterAFailedStart` is 1
// and picks "AfterAFailedStart".
enum class NoAccount { beforeTheStart, afterAFailedStart, duringAReconnect };
constexpr const char* kNoAccountNames[] = {"BeforeTheStart", "AfterAFailedStart",
                                           "DuringAReconnect"};

class NoRunningAccountTest : public ScriptedModuleTest,
                             public ::testing::WithParamInterface<NoAccount> {};

// No running account counts as nobody found, whatever the reason there is none.
TEST_P(NoRunningAccountTest, FindsNobodyAndThrowsNothing) {
  switch (GetParam()) {
    case NoAccount::beforeTheStart:
      // The module is made but `init` is not called, so there is no account yet.
      makeModule(testing::fakeTdjsonPath());
      break;
    case NoAccount::afterAFailedStart:
      // No library is at this path, so the start throws and leaves no account behind.
      makeModule(supportFolder.file("missing/libtdjson.so"));
      EXPECT_ANY_THROW(await(module->init()));
      break;
    case NoAccount::duringAReconnect:
      start({"common", "signed_in"});
      waitForStatus(ChatModuleStatus::ready);
      module->onAuthStateChanged(AuthorizationStateClosed{});
      // The lookup by the current id finds nothing once the closed account is gone and before the
      // next one is registered; the calls below have to fall into that gap.
      waitUntil([] {
        return !TdlibMultiManager::instance().fromClientId(CurrentAccount::instance().state());
      });
      break;
  }
  // Checks the common ground of the three cases, so a failure here means the setup and not the
  // search.
  ASSERT_FALSE(TdlibMultiManager::instance().fromClientId(CurrentAccount::instance().state()));
  // Neither call may throw: the search gives nullopt and the validity check gives false, the same
  // as for an unknown person.
  EXPECT_EQ(await(module->findUserIdByUserIdentificator("+15550007")), std::nullopt);
  EXPECT_FALSE(await(module->userIdentificatorIsValid("ann")));
  // The reconnect goes on to a running account.
  if (GetParam() == NoAccount::duringAReconnect) waitForStatus(ChatModuleStatus::ready);
}

INSTANTIATE_TEST_SUITE_P(Cases, NoRunningAccountTest,
                         ::testing::Values(NoAccount::beforeTheStart, NoAccount::afterAFailedStart,
                                           NoAccount::duringAReconnect),
                         [](const auto& info) {
                           // gtest builds the test's name from this text, which may hold only
                           // letters, digits and underscores.
                           return std::string(kNoAccountNames[static_cast<int>(info.param)]);
                         });

}  // namespace
}  // namespace lumra::telegram
