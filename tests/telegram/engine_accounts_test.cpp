/*
 * Tests the registry of running accounts, the current account, the parameters a database is opened
 * with and the machine information they draw on. The scripted tests play TDLib's answers from
 * rules, which lets them arrange overlapping deletions, slow closes and log-outs; the real ones
 * open an actual database and send requests through the account's providers. Both kinds share one
 * process-wide registry, which the fixture empties after each test, so client ids are read from
 * the registry and not assumed. A destroyed account leaves its folder on disk, whereas a deleted
 * one loses its database.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "engine_accounts_fixture.h"
#include "platform/device/linux_device_information.h"
#include "support/test_support.h"
#include "telegram/engine/accounts/current_account.h"
#include "telegram/engine/accounts/tdlib_multi_manager.h"
#include "telegram/engine/tdlib_core_exception.h"
#include "telegram/engine/text/message_sender_utils.h"
#include "telegram_test_support.h"

namespace lumra::telegram {
namespace {

using namespace std::chrono_literals;
using testing::await;
using testing::waitUntil;

TdlibMultiManager& accounts() {
  return TdlibMultiManager::instance();
}

// Drops the result and returns the exception's message, after checking that the registry itself
// raised it. Success gives "no failure", so a comparison with the expected message fails readably.
template <typename T>
std::string failureOf(QCoro::Task<T> task) {
  try {
    await(std::move(task));
  } catch (const TdlibCoreException& e) {
    EXPECT_EQ(e.source(), "TdlibMultiManager");
    return e.message();
  }
  return "no failure";
}

class ScriptedAccountsTest : public testing::EngineAccountsTest {
 protected:
  void SetUp() override {
    // The library is chosen first because this also sets the registry's environment, without which
    // no account can be created.
    useLibrary(testing::fakeTdjsonPath());
    testing::FakeTdjson::playScripts({"common", "sign_in"});
  }
  QString databaseFolder(int databaseId) const {
    return supportFolder.file("tdlib/db-" + QString::number(databaseId));
  }
};

TEST_F(ScriptedAccountsTest, RegistryRefusesWhatDoesNotRunOrRunsAlready) {
  const int clientId = await(accounts().create(0));
  EXPECT_EQ(accounts().fromDatabaseId(0).clientId(), clientId);
  EXPECT_EQ(failureOf(accounts().create(0)), "DB 0 is already running");
  // A negative database number is refused with the same message as one beyond the limit.
  EXPECT_EQ(failureOf(accounts().create(-1)), "Too many clients");
  EXPECT_EQ(accounts().clientIds(), std::vector<int>{clientId});

  // An account can be named by client id or by database id. With neither, the call is refused
  // before a lookup.
  EXPECT_EQ(failureOf(accounts().destroy(std::nullopt)), "destroy: no id was provided");
  // Only one client runs, so its id plus 100 belongs to none.
  EXPECT_EQ(failureOf(accounts().destroy(clientId + 100)), "No such clientId");
  EXPECT_EQ(failureOf(accounts().destroy(std::nullopt, 5)), "No such database");
  EXPECT_EQ(failureOf(accounts().deleteAccount(clientId + 100)), "No such clientId");

  // This time the account is found by its database number, and both ways of looking it up must
  // then come back empty.
  await(accounts().destroy(std::nullopt, 0));
  EXPECT_TRUE(accounts().empty());
  EXPECT_EQ(accounts().fromClientId(clientId), nullptr);
  // A destroyed account's folder stays; its database can run again.
  EXPECT_TRUE(QDir(databaseFolder(0)).exists());
  await(accounts().create(0));
}

TEST_F(ScriptedAccountsTest, DatabaseFoldersAreRestoredByNumber) {
  testing::EngineLogCapture log;
  // A missing or empty folder gives an empty list, not a failure.
  EXPECT_TRUE(accounts().restoreDatabaseIds().empty());
  for (const char* name : {"db-0", "db-12", "logs"})
    QDir().mkpath(supportFolder.file(QString("tdlib/") + name));
  // The number after "db-" is the id, so "db-12" gives 12. "logs" lacks the prefix and is skipped
  // with a log line.
  EXPECT_EQ(accounts().restoreDatabaseIds(), (std::vector<int>{0, 12}));
  EXPECT_TRUE(log.lines().contains("TdlibMultiManager Not a database logs"));
  EXPECT_TRUE(log.lines().contains("TdlibMultiManager Restored databases 0, 12"));

  QDir().mkpath(supportFolder.file("tdlib/db-x1"));
  // "db-x1" has the prefix but no number behind it, which is an error and not a folder to skip.
  EXPECT_THROW(accounts().restoreDatabaseIds(), core::FormatError);
}

TEST_F(ScriptedAccountsTest, DeleteRemovesOnlyTheAccountsDatabaseOnce) {
  const int first = await(accounts().create(0));
  const int second = await(accounts().create(1));
  // With a file inside, the folder goes away only if its contents are removed as well.
  QFile marker(databaseFolder(0) + "/td.binlog");
  ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
  marker.close();

  // Two paths deleting the same account: it ends once and neither fails.
  auto one = accounts().deleteAccount(first);
  auto other = accounts().deleteAccount(first);
  await(std::move(one));
  await(std::move(other));
  EXPECT_FALSE(QDir(databaseFolder(0)).exists());
  EXPECT_TRUE(QDir(databaseFolder(1)).exists());
  // The folder for downloaded files is separate from the database and stays.
  EXPECT_TRUE(QDir(supportFolder.file("tg-files/client-0")).exists());
  EXPECT_EQ(accounts().clientIds(), std::vector<int>{second});
  int closes = 0;
  for (const auto& request : testing::FakeTdjson::sent()) {
    // Filtering by client id keeps a close sent for the second account out of the count.
    if (request.value("@type", "") == "close" && request.value("@client_id", 0) == first) ++closes;
  }
  EXPECT_EQ(closes, 1);
}

TEST_F(ScriptedAccountsTest, LogOutOfTheOnlyAccountStartsDatabaseZeroAfresh) {
  const int clientId = startScriptedAccount(0, {"common", "sign_in"});
  // Logging out makes sense only once the sign-in has begun, so the test waits for the QR state
  // first.
  states->waitFor<AuthorizationStateRequestingQr>();
  auto& current = CurrentAccount::instance();
  current.setClientId(clientId);
  current.setClientId(clientId);  // still one log-out subscription
  EXPECT_EQ(&current.user(), accounts().fromClientId(clientId));

  await(current.user().providers().authorizationState.logout());
  // The old client has to end and a new one has to start; comparing ids tells the fresh account
  // from the old, as both use database 0.
  waitUntil([&] {
    const auto ids = accounts().clientIds();
    return ids.size() == 1 && ids[0] != clientId;
  });
  const int fresh = accounts().clientIds()[0];
  EXPECT_EQ(accounts().fromClientId(fresh)->databaseId(), 0);
  // The new database goes through a sign-in of its own, up to the scripted password prompt.
  auto& auth = accounts().fromClientId(fresh)->providers().authorizationState;
  waitUntil(
      [&] { return std::holds_alternative<AuthorizationStateWaitingPassword>(auth.state()); });
  // The current account is not switched over: it still names the ended client, so asking for its
  // user throws until a new id is set.
  EXPECT_EQ(current.state(), clientId);
  EXPECT_THROW(current.user(), TdlibCoreException);
  // Gives a second log-out handler time to act. Had the repeated `setClientId` subscribed twice,
  // another account could turn up here.
  testing::pumpEvents(50ms);
  EXPECT_EQ(accounts().clientIds(), std::vector<int>{fresh});
}

// `dispose` walks over accounts while they can still be deleted by others, so one that has gone in
// the meantime must be passed over without an error.
TEST_F(ScriptedAccountsTest, DisposeSkipsAnAccountDeletedWhileAnEarlierOneEnds) {
  const int first = await(accounts().create(0));
  const int second = await(accounts().create(1));
  // The first account takes its time to close, so the second's deletion ends meanwhile.
  const std::string slowClose =
      nlohmann::json{{"on", {{"@type", "close"}, {"@client_id", first}}},
                     {"emit",
                      {{{"@type", "updateAuthorizationState"},
                        {"authorization_state", {{"@type", "authorizationStateClosed"}}}}}},
                     {"answer", {{"@type", "ok"}}},
                     {"delay_ms", 300}}
          .dump() +
      "\n";
  testing::FakeTdjson::playScripts({"common"}, slowClose);

  // Not awaited yet: the disposal has to be waiting on the first account while the second is
  // deleted.
  auto disposal = accounts().dispose();
  await(accounts().deleteAccount(second));
  // Shows that the deletions did overlap: the first account is still registered when the second is
  // gone.
  EXPECT_TRUE(accounts().fromClientId(first));
  await(std::move(disposal));
  EXPECT_TRUE(accounts().empty());
  EXPECT_FALSE(QDir(databaseFolder(1)).exists());
}

// The module's own log-out may have deleted the account before the engine's handling runs.
TEST_F(ScriptedAccountsTest, LogOutHandlingOfAnAlreadyDeletedAccountStartsDatabaseZero) {
  const int clientId = await(accounts().create(0));
  await(accounts().deleteAccount(clientId));
  // The id no longer belongs to a running client. The handler must take this as already done and
  // still start database 0.
  await(CurrentAccount::handleLogOut(clientId));
  ASSERT_EQ(accounts().clientIds().size(), 1u);
  EXPECT_EQ(accounts().fromClientId(accounts().clientIds()[0])->databaseId(), 0);
}

TEST_F(ScriptedAccountsTest, SettingTheCurrentAccountAlwaysNotifies) {
  const int clientId = await(accounts().create(0));
  auto& current = CurrentAccount::instance();
  std::vector<int> heard;
  // Listening brings no value by itself, as the list below begins with the first `setClientId`.
  auto subscription = current.listen([&](const int& id) { heard.push_back(id); });
  current.setClientId(clientId);
  current.setClientId(clientId);
  // A client that does not run is still announced, then refused.
  EXPECT_THROW(current.setClientId(clientId + 100), TdlibCoreException);
  EXPECT_EQ(heard, (std::vector<int>{clientId, clientId, clientId + 100}));
  // The refused id stays as the state, since it was announced before the refusal.
  EXPECT_EQ(current.state(), clientId + 100);
}

TEST_F(ScriptedAccountsTest, UsersAndChatsByIdComeFromTheCurrentAccount) {
  // No current account has been set, so there is nobody to ask.
  EXPECT_THROW(await(TdlibIds::asUser(7)), TdlibCoreException);
  // Builds one script line that answers a request of this type and id. `repeat` lets the rule
  // serve more than one request.
  const auto rule = [](const char* type, const char* field, int id, nlohmann::json answer) {
    return nlohmann::json{
               {"on", {{"@type", type}, {field, id}}}, {"answer", answer}, {"repeat", true}}
               .dump() +
           "\n";
  };
  // Ids 8 and 6 get this error, so a refused lookup must reach the caller as an exception and not
  // as an empty object.
  const nlohmann::json notFound = {{"@type", "error"}, {"code", 404}, {"message", "Not Found"}};
  const int clientId = startScriptedAccount(
      0, {"common", "signed_in"},
      rule("getUser", "user_id", 7, {{"@type", "user"}, {"id", 7}, {"first_name", "Ann"}}) +
          rule("getUser", "user_id", 8, notFound) +
          rule("getChat", "chat_id", 5, {{"@type", "chat"}, {"id", 5}, {"title", "Hikers"}}) +
          rule("getChat", "chat_id", 6, notFound));
  // Both lookups go through the current account, so it has to be set before they are called.
  CurrentAccount::instance().setClientId(clientId);

  EXPECT_EQ(await(TdlibIds::asUser(7))["first_name"], "Ann");
  EXPECT_EQ(await(TdlibIds::asChat(5))["title"], "Hikers");
  EXPECT_THROW(await(TdlibIds::asUser(8)), TdlibCoreException);
  EXPECT_THROW(await(TdlibIds::asChat(6)), TdlibCoreException);
}

TEST(TdlibParametersTest, FieldsAndFoldersOfADatabase) {
  testing::TempDir folder;
  testing::EngineLogCapture log;
  const auto parameters = TdlibParameters::init(3, testing::placeholderParameters(folder.path()));
  // Database 3 gets "db-3" for its data and "client-3" for its files, and `init` creates both
  // folders.
  EXPECT_EQ(parameters.databaseDirectory, folder.file("tdlib/db-3"));
  EXPECT_EQ(parameters.filesDirectory, folder.file("tg-files/client-3"));
  EXPECT_TRUE(QDir(parameters.databaseDirectory).exists() &&
              QDir(parameters.filesDirectory).exists());
  // The key ends in the database number, so two databases on one machine do not share a key.
  EXPECT_EQ(parameters.databaseEncryptionKey, "tgk5f0c6a1e9b7d4c2a8e3f1b0d9c8a7e6f_3");
  // The space at the end is part of the expected model name.
  EXPECT_EQ(parameters.deviceModel, "TestMachine1,1 ");
  EXPECT_EQ(parameters.systemVersion, "MacOS 6.1");
  EXPECT_EQ(parameters.systemLanguageCode, "en_US");
  EXPECT_EQ(parameters.databaseId, 3);
  EXPECT_TRUE(log.lines().contains("TdlibParameters DB directory: " + folder.file("tdlib/db-3")));
  // The folders may be logged but the key may not, so even a fragment of it must be absent.
  EXPECT_TRUE(log.lines().filter("5f0c6a1e").isEmpty());
}

TEST(LinuxDeviceInformationTest, MachineIdIsTheSystemGuidAndAMissingOneFails) {
  testing::TempDir folder;
  QFile id(folder.file("machine-id"));
  ASSERT_TRUE(id.open(QIODevice::WriteOnly));
  // The line break at the end has to be stripped: 33 bytes are written and 32 characters are
  // expected.
  id.write("0123456789abcdef0123456789abcdef\n");
  id.close();
  const auto info = platform::LinuxDeviceInformation(id.fileName()).read();
  EXPECT_EQ(info.systemGuid, "0123456789abcdef0123456789abcdef");
  EXPECT_FALSE(info.modelIdentifier.isEmpty());
  EXPECT_FALSE(info.osRelease.isEmpty());
  EXPECT_THROW(platform::LinuxDeviceInformation(folder.file("none")).read(), std::runtime_error);
}

class RealAccountsTest : public testing::EngineAccountsTest {
 protected:
  void SetUp() override {
    // Quietened before the library is put to use by the registry.
    testing::quietRealTdlib();
    useLibrary(testing::realTdjsonPath());
  }
};

TEST_F(RealAccountsTest, DatabaseReopensWithTheSameDerivedKey) {
  testing::EngineLogCapture log;
  auto source = testing::placeholderParameters(supportFolder.path());
  // The real machine's identity replaces the placeholder, so the key is derived as it is outside
  // the tests.
  source.device = platform::LinuxDeviceInformation().read();
  // The environment is copied, changed in one field and set again, which keeps its pointers to the
  // fixture's services.
  auto environment = accounts().environment();
  environment.parameters = source;
  accounts().setEnvironment(environment);

  QByteArray key;
  // The first run creates the database and the second opens it again. `destroy` leaves the folder
  // in place, so a key that changed between runs would be refused.
  for (int run = 0; run < 2; ++run) {
    const int clientId = await(accounts().create(0), 20s);
    auto* user = accounts().fromClientId(clientId);
    key = user->parameters().databaseEncryptionKey;
    auto& auth = user->providers().authorizationState;
    // TDLib refuses a database under another key; the same key opens it again.
    waitUntil([&] { return auth.parametersAccepted(); });
    EXPECT_TRUE(QFile::exists(supportFolder.file("tdlib/db-0/td.binlog")));
    await(accounts().destroy(clientId), 20s);
  }
  EXPECT_TRUE(key.startsWith("tgk" + source.device.systemGuid.toUtf8()));
  // The key is searched for raw and as base64, and the machine's id by itself, since each of them
  // would reveal it in a log.
  for (const QByteArray& secret : {key, key.toBase64(), source.device.systemGuid.toUtf8()}) {
    EXPECT_TRUE(log.lines().filter(QString::fromUtf8(secret)).isEmpty()) << secret.toStdString();
  }
}

// Offline and signed out, TDLib has no user id and knows no file; the account's providers ask it
// all the same.
TEST_F(RealAccountsTest, OptionAndFileRequestsReachTdlibThroughTheAccount) {
  testing::EngineLogCapture log;
  const int clientId = await(accounts().create(0), 20s);
  auto* user = accounts().fromClientId(clientId);
  waitUntil([&] { return user->providers().authorizationState.parametersAccepted(); });

  auto& options = user->providers().options;
  EXPECT_EQ(await(options.getMaybeCached("my_id"), 15s), std::nullopt);
  // An option that was asked for and has no value is stored as an empty entry, which `contains`
  // tells apart from one not yet asked for.
  ASSERT_TRUE(options.options().contains("my_id"));
  EXPECT_EQ(options.options().at("my_id"), std::nullopt);

  try {
    await(user->files().download(424242, 5), 15s);
    // `ADD_FAILURE` does not return, unlike `FAIL`, so the account is still closed at the end.
    ADD_FAILURE() << "TDLib gave a file it cannot have";
  } catch (const TdlibCoreException& e) {
    EXPECT_EQ(e.source(), "FilesProvider");
    // The error has to keep the code TDLib gave; its value is left open.
    EXPECT_TRUE(e.code());
  }
  // The failure must be logged once, not by each layer it passes through.
  EXPECT_EQ(log.lines().filter("FilesProvider Failed to get file 424242 [").size(), 1);
  await(accounts().destroy(clientId), 20s);
}

}  // namespace
}  // namespace lumra::telegram
