/*
 * Checks what toggling a chat's Important mark does to the set, when it selects the Important tab,
 * and how a chat unknown to the store is handled. The fixture runs the model over the repository
 * and an SQLite database in a temporary directory, fed by an aggregator with one fake WhatsApp
 * module. Two counters record the model's callbacks, one for merging the list and one for
 * selecting the tab. Setup waits for the first marks, so a test begins with Anna important and the
 * group Team not.
 */
#include <gtest/gtest.h>

#include <QNetworkAccessManager>
#include <QSettings>

#include "core/analytics/analytics_repository.h"
#include "core/db/app_database.h"
#include "core/recording_logger.h"
#include "inbox/chats/important_split_inbox_chats_wm.h"
#include "inbox/fake_modules.h"
#include "tests/support/test_support.h"

namespace lumra::inbox {
namespace {

using core::DialogType;
using core::MessengerId;
using testing::await;
using testing::waitUntil;

class ImportantSplitInboxChatsWmTest : public ::testing::Test {
 protected:
  ImportantSplitInboxChatsWmTest() {
    whatsapp->dialogsOnInit = {whatsapp->makeDialog("anna", "Anna"),
                               whatsapp->makeDialog("team", "Team", DialogType::group)};
    // Runs before the aggregator's `init`, so the model is in place when the first dialogs arrive;
    // `dialogsOnInit` must be filled by then too.
    wm.initImportantSplitInboxWm();
    aggregator->init();
    waitUntil([&] { return wm.isDialogImportant(whatsapp->id("anna")); });
  }
  ~ImportantSplitInboxChatsWmTest() override { wm.disposeImportantSplitInboxWm(); }

  // The order of the members matters: building the aggregator fills `fakes`, which `whatsapp` then
  // reads with `at`. The model comes last, so it is destroyed before the repository and the
  // counters it refers to.
  std::map<MessengerId, testing::FakeChatModule*> fakes;
  std::unique_ptr<core::ChatModulesAggregator> aggregator =
      test::aggregatorOverFakes({MessengerId::whatsapp}, fakes);
  testing::FakeChatModule* whatsapp = fakes.at(MessengerId::whatsapp);
  testing::TempDir dir;
  std::unique_ptr<core::db::Database> database =
      await(core::db::openAppDatabase(dir.file("app_local_sqlite.db").toStdString()));
  QSettings preferences{dir.file("preferences.ini"), QSettings::IniFormat};
  features::ImportantSplitInboxRepository repository{
      *aggregator,
      std::make_unique<features::ImportantSplitInboxSqliteDs>(*database, preferences)};
  testing::RecordingLogger logger;
  QNetworkAccessManager network;
  // Never started: records nothing.
  core::AnalyticsRepository analytics{logger, network, QUrl("http://127.0.0.1:9")};
  int merges = 0;
  int importantSelected = 0;
  ImportantSplitInboxChatsWm wm{repository, analytics, [this] { ++merges; },
                                [this] { ++importantSelected; }};
};

TEST_F(ImportantSplitInboxChatsWmTest, ToggleMarksUnmarksAndSelectsImportantOnlyWhenMarking) {
  const auto& dialogs = *aggregator->dialogs().value();
  const auto anna = dialogs[0];
  const auto team = dialogs[1];
  EXPECT_FALSE(wm.isDialogImportant(team->id()));
  EXPECT_GT(merges, 0) << "a change of the Important set merges the list again";

  // Team goes from unmarked to marked and selects the tab once; Anna then goes the other way and
  // the count stays at 1.
  await(wm.toggleImportant(team));
  EXPECT_TRUE(wm.isDialogImportant(team->id()));
  EXPECT_EQ(importantSelected, 1);

  await(wm.toggleImportant(anna));
  EXPECT_FALSE(wm.isDialogImportant(anna->id()));
  EXPECT_EQ(importantSelected, 1) << "unmarking keeps the tab";
}

// What reaches Qt's message handler, by kind.
struct QtMessages {
  // Qt takes a plain function pointer, which can capture nothing, hence the static members. The
  // destructor puts the earlier handler back even when an ASSERT leaves the test early.
  QtMessages() { previous = qInstallMessageHandler(&QtMessages::keep); }
  ~QtMessages() { qInstallMessageHandler(previous); }
  static void keep(QtMsgType type, const QMessageLogContext&, const QString& message) {
    kept.emplace_back(type, message);
  }
  static inline std::vector<std::pair<QtMsgType, QString>> kept;
  static inline QtMessageHandler previous = nullptr;
};

TEST_F(ImportantSplitInboxChatsWmTest, AChatTheStoreRefusesKeepsTheTabAndLogsAnError) {
  // A chat of a messenger the aggregator does not hold: the store has no record of it.
  testing::FakeChatModule other(MessengerId::telegram);
  const auto stranger = other.makeDialog("stranger", "Stranger");
  QtMessages messages;
  await(wm.toggleImportant(stranger));
  EXPECT_FALSE(wm.isDialogImportant(stranger->id()));
  EXPECT_EQ(importantSelected, 0);
  // Searched by text, since other Qt messages may have been kept as well.
  const auto refusal = std::find_if(messages.kept.begin(), messages.kept.end(), [](const auto& m) {
    return m.second.contains("Dialog info not found for dialogId: ");
  });
  ASSERT_NE(refusal, messages.kept.end());
  EXPECT_EQ(refusal->first, QtCriticalMsg);
}

}  // namespace
}  // namespace lumra::inbox
