/*
 * Checks how the engine comes up, in two fixtures that differ in the TDLib library they load.
 * Against the real one, the start routine runs over an empty support folder, over one already in
 * use, and over one whose remembered database cannot be run. Against the scripted one, the
 * clean-up of stale client ids is watched through the requests it sends.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "engine_accounts_fixture.h"
#include "support/test_support.h"
#include "telegram/engine/accounts/current_account.h"
#include "telegram/engine/accounts/tdlib_multi_manager.h"
#include "telegram/engine/runtime/settings.h"
#include "telegram/engine/runtime/stale_client_ids.h"
#include "telegram/engine/runtime/tdlib_runner.h"
#include "telegram/engine/tdlib/td_json_library.h"
#include "telegram_test_support.h"

namespace lumra::telegram {
namespace {

using namespace std::chrono_literals;
using testing::await;

class EngineStartTest : public testing::EngineAccountsTest {
 protected:
  void SetUp() override {
    testing::quietRealTdlib();
    useLibrary(testing::realTdjsonPath());
  }
  // Starting again with the same folder returns the running store, so this serves both as the
  // first start and as later access.
  Settings& settings() { return *await(Settings::start(supportFolder.path())); }
  const TdlibUserManager& currentUser() { return CurrentAccount::instance().user(); }
};

TEST_F(EngineStartTest, FirstStartCreatesDatabaseZeroAsCurrent) {
  settings();
  // Starting the settings alone must not create the tdlib folder; the db-0 found below is then the
  // runner's work.
  ASSERT_FALSE(QDir(supportFolder.file("tdlib")).exists());
  await(TdlibRunner::fromUIThread(), 60s);
  EXPECT_TRUE(QDir(supportFolder.file("tdlib/db-0")).exists());
  EXPECT_EQ(TdlibMultiManager::instance().clientIds().size(), 1u);
  EXPECT_EQ(currentUser().databaseId(), 0);
  EXPECT_EQ(settings().get<int>(V1Settings::lastDatabaseId), 0);

  // Run again with an account running and a current one chosen: nothing changes.
  const int clientId = CurrentAccount::instance().state();
  await(TdlibRunner::fromUIThread(), 60s);
  // Comparing the id itself, not just the count, would reveal a client that was replaced by a new
  // one.
  EXPECT_EQ(TdlibMultiManager::instance().clientIds(), std::vector<int>{clientId});
}

TEST_F(EngineStartTest, LastDatabaseThatDoesNotRunResetsToAFreshDatabaseZero) {
  QDir().mkpath(supportFolder.file("tdlib/db-0"));
  // A marker file: its disappearance proves that db-0 was wiped and recreated, not reused.
  QFile old(supportFolder.file("tdlib/db-0/old-session"));
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  old.close();
  // Points at database 3 while only db-0 exists on disk, so the remembered database cannot be run.
  settings().put(V1Settings::lastDatabaseId, 3);
  testing::EngineLogCapture log;

  await(TdlibRunner::fromUIThread(), 60s);
  EXPECT_FALSE(old.exists());
  EXPECT_EQ(QDir(supportFolder.file("tdlib")).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
            QStringList{"db-0"});
  EXPECT_EQ(TdlibMultiManager::instance().clientIds().size(), 1u);
  EXPECT_EQ(currentUser().databaseId(), 0);
  EXPECT_EQ(settings().get<int>(V1Settings::lastDatabaseId), 0);
  EXPECT_FALSE(log.lines().filter("TdlibRunner Error while loading DB:").isEmpty());
}

// --- stale client ids, against the scripted TDLib ---

class StaleClientIdsTest : public testing::EngineAccountsTest {
 protected:
  void SetUp() override { useLibrary(testing::fakeTdjsonPath()); }
  // The scripted TDLib's next client id is the clean-up's sample; ids below 1 are never
  // closed, so the sample is made at least 7 (in a fresh process exactly 7).
  static int nextSample() {
    // Creating an id uses it up, so the next one is one higher. If the library hands out 1 first,
    // the sample is 2, and the loop uses up ids 2 to 6 until it is 7. Call this just before the
    // clean-up, because an id created in between would shift the sample.
    const auto library = TdJsonLibrary::open(testing::fakeTdjsonPath());
    int sample = library->createClientId() + 1;
    while (sample < 7) sample = library->createClientId() + 1;
    return sample;
  }
  static std::vector<int> closed() {
    std::vector<int> ids;
    for (const auto& request : testing::FakeTdjson::sent()) {
      // The defaults let requests without these fields pass through the filter unharmed; the ids
      // stay in sending order.
      if (request.value("@type", "") == "close" && request.value("@extra", 0) == 1234) {
        ids.push_back(request["@client_id"]);
      }
    }
    return ids;
  }
  // Builds one line of script: a rule that matches the close request of a single client. The
  // fields argument is raw JSON members without surrounding braces.
  static std::string closeRule(int clientId, const std::string& fields) {
    return R"({"on": {"@type": "close", "@client_id": )" + std::to_string(clientId) + "}, " +
           fields + "}\n";
  }
};

TEST_F(StaleClientIdsTest, SampleAndTheIdsBeforeItCloseOneAfterTheOther) {
  testing::FakeTdjson::playScripts({"common"});
  const int sample = nextSample();
  // Each wait must end on the closed state: a missed one would hang the clean-up.
  await(closeStaleClientIds(receive.get(), libraryPath, 2, std::chrono::hours(1)));
  // With sample 7 and a count of 2 the ids are 5, 6 and 7. The one-hour limit means that only the
  // closed states, not timeouts, can move the clean-up along.
  EXPECT_EQ(closed(), (std::vector<int>{sample - 2, sample - 1, sample}));
}

TEST_F(StaleClientIdsTest, AnErrorAnswerEndsTheCleanUpAndSilenceMovesOn) {
  // Taken before the scripts are loaded, because the rule has to name the id it answers.
  int sample = nextSample();
  testing::FakeTdjson::playScripts(
      {"common"},
      closeRule(sample - 1, R"("answer": {"@type": "error", "code": 400, "message": "Bad"})"));
  await(closeStaleClientIds(receive.get(), libraryPath, 2, std::chrono::hours(1)));
  // With sample 7, id 5 closes, id 6 answers with an error, and 7 is never asked to close.
  EXPECT_EQ(closed(), (std::vector<int>{sample - 2, sample - 1}));

  sample = nextSample();
  testing::FakeTdjson::playScripts({"common"},
                                   closeRule(sample - 1, R"("answer": {"@type": "ok"})"));
  // The ok answer brings no closed state, so the wait for sample - 1 runs out after 200 ms and the
  // sample still gets its close request.
  await(closeStaleClientIds(receive.get(), libraryPath, 1, 200ms));
  EXPECT_EQ(closed(), (std::vector<int>{sample - 1, sample}));
}

}  // namespace
}  // namespace lumra::telegram
