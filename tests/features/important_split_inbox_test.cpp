/*
 * Checks which chats the important inbox holds as the chat modules start, sync, restart and stop.
 * The aggregator owns two fake modules; the repository follows their dialogs, gives each new chat
 * a starting flag, and keeps flags in the database and in memory. Dialogs arrive asynchronously,
 * so tests wait until a chat is known before checking or changing its flag. Messengers that have
 * synced are recorded in the preferences instead. Database and preferences outlive a stop, which
 * lets a second start act as a new run of the app.
 */
#include <gtest/gtest.h>

#include <QSettings>

#include "core/db/db_error.h"
#include "core/uncaught_errors.h"
#include "feature_fixture.h"
#include "features/split_inboxes/important_split_inbox_repository.h"
#include "testing/fake_chat_module/fake_chat_module.h"

namespace lumra::features {
namespace {

using core::DialogType;
using core::MessengerId;
using testing::await;
using testing::waitUntil;

class ImportantInboxTest : public ::testing::Test {
 protected:
  ~ImportantInboxTest() override { stop(); }

  // A new run of the app over the same database and preferences.
  void start(core::ChatModuleStatus telegramStatus = core::ChatModuleStatus::ready) {
    // The raw pointers are taken before the modules move into the aggregator, which then owns
    // them. They are valid until stop, and the next start sets them anew.
    auto whatsappModule = std::make_unique<testing::FakeChatModule>(MessengerId::whatsapp);
    auto telegramModule = std::make_unique<testing::FakeChatModule>(MessengerId::telegram);
    whatsapp = whatsappModule.get();
    telegram = telegramModule.get();
    whatsapp->dialogsOnInit = {whatsapp->makeDialog("ann", "Ann")};
    telegram->dialogsOnInit = {telegram->makeDialog("ada", "Ada"),
                               telegram->makeDialog("team", "Team", DialogType::group),
                               telegram->makeDialog("news", "News", DialogType::channel)};
    telegram->statusAfterInit = telegramStatus;
    std::vector<std::unique_ptr<core::ChatModulesAggregator::Module>> modules;
    modules.push_back(std::move(whatsappModule));
    modules.push_back(std::move(telegramModule));
    aggregator = std::make_unique<core::ChatModulesAggregator>(std::move(modules));
    // The mappers come before the repository, which works with dialog ids from both messengers.
    // The repository in turn is built before init, so it is already there when the modules bring
    // their first dialogs.
    aggregator->initMappers();
    repository = std::make_unique<ImportantSplitInboxRepository>(
        *aggregator, std::make_unique<ImportantSplitInboxSqliteDs>(database.db(), prefs));
    aggregator->init();
  }

  // The repository goes first because it was built on a reference to the aggregator. A test may
  // call this itself before the destructor does; the check for a missing aggregator makes the
  // second call harmless.
  void stop() {
    repository.reset();
    if (aggregator) aggregator->dispose();
    aggregator.reset();
  }

  bool important(const core::UnifiedObjectId& id) const {
    return repository->importantDialogIds().value()->contains(id);
  }
  // True for a chat the inbox has taken in, whether important or not. This separates "not
  // important" from "not seen yet", which important() alone cannot do.
  bool known(const core::UnifiedObjectId& id) const {
    const auto& infos = repository->dialogsInfo();
    return std::any_of(infos.begin(), infos.end(),
                       [&](const auto& info) { return info.dialogId == id; });
  }
  void waitUntilKnown(std::initializer_list<core::UnifiedObjectId> ids) {
    waitUntil([&] {
      return std::all_of(ids.begin(), ids.end(), [&](const auto& id) { return known(id); });
    });
  }
  QStringList synced() const { return prefs.value("synced_messenger_ids").toStringList(); }

  testing::AppDatabaseFixture database;
  // The file lies in the database's temporary folder, so the preferences survive stop and start
  // within a test and are gone for the next one.
  QSettings prefs{database.dir.file("prefs.ini"), QSettings::IniFormat};
  std::unique_ptr<core::ChatModulesAggregator> aggregator;
  std::unique_ptr<ImportantSplitInboxRepository> repository;
  testing::FakeChatModule* whatsapp = nullptr;
  testing::FakeChatModule* telegram = nullptr;
};

TEST_F(ImportantInboxTest, PersonalChatsStartImportantAndTheUsersFlagsSurviveARestart) {
  start();
  waitUntilKnown({telegram->id("ada"), telegram->id("team"), telegram->id("news")});
  EXPECT_TRUE(important(telegram->id("ada")));
  EXPECT_FALSE(important(telegram->id("team")));
  EXPECT_FALSE(important(telegram->id("news")));

  // Both flags are turned against their starting values, so after the restart a chat given its
  // default again would be noticed.
  await(repository->markDialogAsImportant(telegram->id("team")));
  await(repository->unmarkDialogAsImportant(telegram->id("ada")));
  EXPECT_TRUE(important(telegram->id("team")));
  EXPECT_FALSE(important(telegram->id("ada")));

  stop();
  database.reopen();
  // Telegram stays in initing, so its stored rows must not show up yet; waiting for Ann proves
  // that the inbox is already at work for WhatsApp.
  start(core::ChatModuleStatus::initing);
  waitUntilKnown({whatsapp->id("ann")});
  // Stored as important, but Telegram is not ready yet.
  EXPECT_FALSE(important(telegram->id("team")));
  EXPECT_FALSE(known(telegram->id("ada")));

  telegram->status().set(core::ChatModuleStatus::ready);
  waitUntilKnown({telegram->id("ada"), telegram->id("team")});
  EXPECT_TRUE(important(telegram->id("team")));
  EXPECT_FALSE(important(telegram->id("ada")));
  // Ann, Ada, Team and News: meeting the same chats again in the second run adds no rows.
  EXPECT_EQ(database.column("SELECT count(*) FROM important_split_inbox"),
            (std::vector<std::string>{"4"}));
}

// Ways the app starts a module again, each building a new dialogs repository.
struct Restart {
  const char* name;
  QCoro::Task<> (*run)(core::ChatModulesAggregator&);
};
// GoogleTest finds this function by the type of its argument and uses it to print the parameter in
// messages, instead of raw bytes.
void PrintTo(const Restart& restart, std::ostream* out) { *out << restart.name; }

class ImportantInboxRestartTest : public ImportantInboxTest,
                                  public ::testing::WithParamInterface<Restart> {};

TEST_P(ImportantInboxRestartTest, TheNewChatsOfAModuleStartedAgainAreFollowed) {
  start();
  waitUntilKnown({telegram->id("ada"), telegram->id("team")});
  await(repository->markDialogAsImportant(telegram->id("team")));

  await(GetParam().run(*aggregator));
  // Both ways must end with Telegram ready; without that the waits below could not succeed.
  ASSERT_EQ(telegram->status().value(), core::ChatModuleStatus::ready);
  // The new chats come one at a time, as a sync brings them: the later one can reach the inbox
  // only through the new repository.
  auto dialogs = telegram->dialogsOnInit;
  for (const auto& chat : {telegram->makeDialog("bob", "Bob"),
                           telegram->makeDialog("crew", "Crew", DialogType::group)}) {
    // The list is extended rather than replaced, because setDialogs takes the complete list of
    // chats and not just the additions.
    dialogs.push_back(chat);
    telegram->dialogs()->setDialogs(dialogs);
    waitUntilKnown({chat->id()});
  }
  EXPECT_TRUE(important(telegram->id("bob")));
  EXPECT_FALSE(important(telegram->id("crew")));
  await(repository->markDialogAsImportant(telegram->id("crew")));
  EXPECT_TRUE(important(telegram->id("crew")));
  // Marked before the restart, so this flag must outlast the change of dialogs repository.
  EXPECT_TRUE(important(telegram->id("team")));
}

QCoro::Task<> initAgain(core::ChatModulesAggregator& aggregator) {
  return aggregator.reInitModule(MessengerId::telegram);
}
QCoro::Task<> logOutThenInit(core::ChatModulesAggregator& aggregator) {
  return aggregator.logout();
}

// The last argument turns each parameter into a test name suffix. GoogleTest accepts only letters,
// digits and underscores there, so Restart names must keep to those.
INSTANTIATE_TEST_SUITE_P(Restarts, ImportantInboxRestartTest,
                         ::testing::Values(Restart{"InitAgain", initAgain},
                                           Restart{"LogOutThenInit", logOutThenInit}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ImportantInboxTest, ChangesOfTwoMessengersWithinOneWindowAreAllApplied) {
  start();
  waitUntilKnown({whatsapp->id("ann"), telegram->id("ada")});

  // Three changes follow without a wait between them: Telegram, WhatsApp, Telegram again. Keeping
  // just the latest change overall would lose Cy or Bob's messenger, so changes have to be kept
  // apart by messenger.
  auto telegramDialogs = telegram->dialogsOnInit;
  telegramDialogs.push_back(telegram->makeDialog("bob", "Bob"));
  telegram->dialogs()->setDialogs(telegramDialogs);
  whatsapp->dialogs()->setDialogs(
      {whatsapp->makeDialog("ann", "Ann"), whatsapp->makeDialog("cy", "Cy")});
  telegramDialogs.push_back(telegram->makeDialog("dee", "Dee", DialogType::group));
  telegram->dialogs()->setDialogs(telegramDialogs);

  waitUntilKnown({telegram->id("bob"), whatsapp->id("cy"), telegram->id("dee")});
  EXPECT_TRUE(important(telegram->id("bob")));
  EXPECT_TRUE(important(whatsapp->id("cy")));
  EXPECT_FALSE(important(telegram->id("dee")));
  // Four chats from the start (Ann, Ada, Team, News) plus Bob, Cy and Dee.
  EXPECT_EQ(repository->dialogsInfo().size(), 7u);
}

TEST_F(ImportantInboxTest, MarkingAChatNotSeenYetFailsAndChangesNothing) {
  start();
  waitUntilKnown({telegram->id("ada")});
  const auto before = repository->importantDialogIds().value();

  try {
    // The id is well formed but belongs to no dialog the module has delivered, so there is no info
    // to flag.
    await(repository->markDialogAsImportant(telegram->id("new")));
    FAIL() << "marked an unknown chat";
  } catch (const core::NotFoundError& error) {
    EXPECT_EQ(std::string(error.what()),
              "Dialog info not found for dialogId: " + telegram->id("new").value().toStdString());
  }
  EXPECT_EQ(repository->importantDialogIds().value(), before);
}

TEST_F(ImportantInboxTest, AFailedWriteRestoresTheFlagInMemory) {
  start();
  waitUntilKnown({telegram->id("team")});
  // Without the table the write must fail. Both directions are tried: Team has to fall back to not
  // important and Ada to important, so resetting to one fixed value would not do.
  database.exec("DROP TABLE important_split_inbox");

  EXPECT_THROW(await(repository->markDialogAsImportant(telegram->id("team"))), core::db::DbError);
  EXPECT_FALSE(important(telegram->id("team")));
  EXPECT_THROW(await(repository->unmarkDialogAsImportant(telegram->id("ada"))), core::db::DbError);
  EXPECT_TRUE(important(telegram->id("ada")));
}

TEST_F(ImportantInboxTest, AMessengerIsRecordedAsSyncedOnceItsFirstSyncIsDone) {
  start();
  waitUntilKnown({whatsapp->id("ann"), telegram->id("ada")});
  // Knowing a messenger's chats is not enough; its sync status has to reach done.
  EXPECT_TRUE(synced().isEmpty());

  whatsapp->dialogs()->syncStatus().set(core::DialogsSyncStatus::done);
  EXPECT_EQ(synced(), QStringList{"WHATSAPP"});
  // A second sync of WhatsApp must not list it twice. The final list keeps the order in which the
  // messengers first finished.
  whatsapp->dialogs()->syncStatus().set(core::DialogsSyncStatus::inProgress);
  whatsapp->dialogs()->syncStatus().set(core::DialogsSyncStatus::done);
  telegram->dialogs()->syncStatus().set(core::DialogsSyncStatus::done);
  EXPECT_EQ(synced(), (QStringList{"WHATSAPP", "TELEGRAM"}));
}

TEST_F(ImportantInboxTest, AMessengerThatNeverGotReadyIsLetGoQuietlyWhenTheAppStops) {
  std::vector<std::string> uncaught;
  core::setUncaughtErrorHandler(
      [&](const std::string& context, std::exception_ptr) { uncaught.push_back(context); });
  start(core::ChatModuleStatus::unauthorized);
  waitUntilKnown({whatsapp->id("ann")});
  stop();
  // Gives a failure that surfaces through the event loop after the stop the chance to reach the
  // handler before it is removed.
  testing::pumpEvents();
  // The handler refers to a local variable of this test, so it has to be removed before the test
  // returns.
  core::setUncaughtErrorHandler({});
  EXPECT_TRUE(uncaught.empty()) << uncaught.front();
}

TEST_F(ImportantInboxTest, StoringChatsKeepsTheFlagOfARowThatExists) {
  start();
  waitUntilKnown({telegram->id("ada")});
  // A second data source over the same database changes the row directly, past the repository and
  // its in-memory flags.
  ImportantSplitInboxSqliteDs ds(database.db(), prefs);
  await(ds.unmarkDialogAsImportant(telegram->id("ada")));

  // Ada is offered as important but her row already says otherwise, so the result must report the
  // stored false. Zed has no row yet and is stored as offered. The caller can thus use the
  // returned flags instead of those it passed in.
  const auto stored =
      await(ds.addDialogs({{telegram->id("ada"), true}, {telegram->id("zed"), true}}));

  EXPECT_EQ(stored, (std::vector<DialogImportantInfo>{{telegram->id("ada"), false},
                                                      {telegram->id("zed"), true}}));
  EXPECT_EQ(database.column("SELECT dialog_id || '=' || is_important FROM important_split_inbox "
                            "WHERE dialog_id IN ('faketelegram-ada', 'faketelegram-zed') "
                            "ORDER BY dialog_id"),
            (std::vector<std::string>{"faketelegram-ada=0", "faketelegram-zed=1"}));
}

}  // namespace
}  // namespace lumra::features
