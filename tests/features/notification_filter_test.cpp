/*
 * Checks how mute settings are derived, held in memory, batched to the database and used to decide
 * whether a dialog may notify. The repository runs on the real SQLite data source, wrapped so that
 * loads and writes are logged and can be made to fail on demand. A restart is played by stopping
 * the repository and starting another over the same database. Several tests depend on real delays,
 * so they wait for a condition and then keep pumping events to show that nothing more happens.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <QElapsedTimer>

#include "core/errors.h"
#include "feature_fixture.h"
#include "features/notifications/notification_filter_repository.h"
#include "features/notifications/notification_filter_sqlite_ds.h"
#include "testing/fake_chat_module/fake_chat_module.h"

namespace lumra::features {
namespace {

using namespace std::chrono_literals;
using core::DialogNotificationSettings;
using core::MessengerId;
using testing::await;
using testing::waitUntil;

// The real data source, with every batch it is given kept, and failing while told to.
class WatchedFilterDs final : public NotificationFilterDs {
 public:
  explicit WatchedFilterDs(core::db::Database& db) : _real(db) {}

  QCoro::Task<std::vector<DialogNotificationSettings>> getAllNotificationSettings() override {
    // Has no co_await, so it is a plain function returning a task: the failure is thrown from the
    // call itself, not when the task is awaited.
    if (*loadFailures > 0) {
      --*loadFailures;
      calls->append("failed load");
      throw core::Error("database is locked");
    }
    calls->append("load");
    return _real.getAllNotificationSettings();
  }
  QCoro::Task<> updateNotificationSettingsList(
      std::vector<DialogNotificationSettings> list) override {
    // Recorded before the failure check, so batches counts attempts, including those that fail.
    batches->push_back(list);
    calls->append("write");
    if (*failures > 0) {
      --*failures;
      throw core::Error("disk full");
    }
    return _real.updateNotificationSettingsList(std::move(list));
  }

  // Outlive the data source, which its repository owns.
  std::shared_ptr<std::vector<std::vector<DialogNotificationSettings>>> batches =
      std::make_shared<std::vector<std::vector<DialogNotificationSettings>>>();
  // How many of the next writes fail. It is shared, so a test can set it after the repository has
  // taken the data source.
  std::shared_ptr<int> failures = std::make_shared<int>(0);
  std::shared_ptr<int> loadFailures = std::make_shared<int>(0);
  std::shared_ptr<QStringList> calls = std::make_shared<QStringList>();

 private:
  NotificationFilterSqliteDs _real;
};

class NotificationFilterTest : public ::testing::Test {
 protected:
  NotificationFilterTest() {
    for (auto* module : {&imessage, &whatsapp, &telegram}) module->registerMappers();
    start();
  }
  ~NotificationFilterTest() override { stop(); }

  // Call stop() first if a repository is running, since the assignment below would destroy it
  // without dispose(). With load false the test calls init() itself and can do things before or
  // during the load.
  void start(bool load = true, int loadFailures = 0) {
    auto ds = std::make_unique<WatchedFilterDs>(database.db());
    // The handles are copied before the data source is moved away. They are new on every start, so
    // counts begin at zero again after a restart.
    batches = ds->batches;
    failures = ds->failures;
    *ds->loadFailures = loadFailures;
    calls = ds->calls;
    // The callback reads the member on each call, so a test can change the window's focus while
    // the repository runs.
    repository = std::make_unique<NotificationFilterRepository>(*analytics.analytics, std::move(ds),
                                                                [this] { return windowFocused; });
    if (load) await(repository->init());
  }
  void stop() {
    // The null check lets a test stop the repository itself and the destructor stop it again.
    if (repository) repository->dispose();
    repository.reset();
  }
  // One string per row, the id, the muted flag and the end of the mute, with a dash for NULL: a
  // plain mute ends in " 1 -".
  std::vector<std::string> storedRows() {
    return database.column(
        "SELECT dialog_id || ' ' || muted || ' ' || IFNULL(muted_until, '-') "
        "FROM dialog_notification_settings ORDER BY dialog_id");
  }
  static DialogNotificationSettings muted(const core::UnifiedObjectId& id, bool on = true) {
    return {id, on};
  }

  testing::AppDatabaseFixture database;
  testing::AnalyticsCapture analytics;
  testing::FakeChatModule imessage{MessengerId::imessage};
  testing::FakeChatModule whatsapp{MessengerId::whatsapp};
  testing::FakeChatModule telegram{MessengerId::telegram};
  bool windowFocused = false;
  std::unique_ptr<NotificationFilterRepository> repository;
  std::shared_ptr<std::vector<std::vector<DialogNotificationSettings>>> batches;
  std::shared_ptr<int> failures;
  std::shared_ptr<QStringList> calls;
};

// A dialog without settings may not notify, while default settings allow it. A mute whose end has
// passed no longer counts, and the shown dialog is silenced only while the window has focus.
TEST_F(NotificationFilterTest, DecidesWhetherADialogMayNotify) {
  const auto now = QDateTime::currentDateTime();
  const auto id = imessage.id("ann");
  struct Case {
    const char* name;
    std::optional<DialogNotificationSettings> settings;
    bool focusedWindow;
    std::optional<core::UnifiedObjectId> shown;
    bool expected;
  };
  const std::vector<Case> cases = {
      {"no settings", std::nullopt, false, std::nullopt, false},
      {"unmuted", DialogNotificationSettings{id}, false, std::nullopt, true},
      {"muted", DialogNotificationSettings{id, true}, false, std::nullopt, false},
      {"muted until later", DialogNotificationSettings{id, false, now.addSecs(3600)}, false,
       std::nullopt, false},
      {"mute ended", DialogNotificationSettings{id, false, now.addSecs(-3600)}, false, std::nullopt,
       true},
      {"shown in the focused window", DialogNotificationSettings{id}, true, id, false},
      {"shown in an unfocused window", DialogNotificationSettings{id}, false, id, true},
      {"another shown in the focused window", DialogNotificationSettings{id}, true,
       imessage.id("bob"), true},
  };
  for (const auto& c : cases) {
    stop();
    // Must come between stop() and start(): stopping writes pending changes, and starting loads
    // whatever rows are left, so the previous case would leak into this one.
    database.exec("DELETE FROM dialog_notification_settings");
    start();
    if (c.settings) repository->updateNotificationSettingsByNative(*c.settings);
    windowFocused = c.focusedWindow;
    repository->setFocusedDialogId(c.shown);
    EXPECT_EQ(repository->shouldShowNotification(id), c.expected) << c.name;
  }
}

TEST_F(NotificationFilterTest, ChangesInOneQuietPeriodAreStoredInOneBatchLastOneWinning) {
  const auto ann = imessage.id("ann");
  const auto bob = whatsapp.id("bob");
  const auto until = QDateTime::currentDateTime().addDays(1);
  std::vector<DialogNotificationSettings> applied;
  // Even steps go to ann, odd ones to bob. Steps 0, 3 and 6 mute, step 9 mutes bob until tomorrow,
  // and the other six unmute.
  for (int i = 0; i < 10; ++i) {
    const auto& id = i % 2 == 0 ? ann : bob;
    applied.push_back(i == 9 ? DialogNotificationSettings{id, false, until}
                             : muted(id, i % 3 == 0));
    await(repository->updateNotificationSettings(applied.back()));
  }
  // Seen at once, before anything is stored.
  EXPECT_EQ(repository->settings().value(bob), applied.back());
  waitUntil([&] { return !batches->empty(); });
  // Leaves time for a second batch, which would break the count below.
  testing::pumpEvents(400ms);
  ASSERT_EQ(batches->size(), 1u);
  // The batch keeps all ten changes in order instead of merging them; the last one for each dialog
  // wins when the rows are read back.
  EXPECT_EQ(batches->front(), applied);

  stop();
  database.reopen();
  start();
  EXPECT_EQ(repository->settings().value(ann), applied[8]);
  ASSERT_TRUE(repository->settings().value(bob)->mutedUntil);
  // Compared in whole seconds, so milliseconds lost in storage do not matter.
  EXPECT_EQ(repository->settings().value(bob)->mutedUntil->toSecsSinceEpoch(),
            until.toSecsSinceEpoch());
  analytics.waitForEvents(10);
  const auto events = analytics.events();
  // Steps 0, 3, 6 and 9: a mute with an end counts as muted although its muted flag is false.
  EXPECT_EQ(std::count(events.begin(), events.end(), "chat_muted_event"), 4);
  EXPECT_EQ(std::count(events.begin(), events.end(), "chat_unmuted_event"), 6);
}

TEST_F(NotificationFilterTest, NewDialogsGiveSettingsWithoutOverridingTheUsersChoiceOfIMessage) {
  const auto chat = imessage.makeDialog("ann", "Ann");
  const auto waMuted = whatsapp.makeDialog("bob", "Bob");
  waMuted->setNativeMuted(true, std::nullopt);
  const auto tg = telegram.makeDialog("cid", "Cid");
  tg->setNativeMuted(true, std::nullopt);
  const auto list =
      std::make_shared<const NotificationFilterRepository::DialogListPtr::element_type>(
          NotificationFilterRepository::DialogListPtr::element_type{chat, waMuted, tg});

  // The iMessage chat gets default settings, the WhatsApp one takes over its native mute, and the
  // Telegram one gets no entry even though it is natively muted.
  await(repository->updateNotificationSettingsByNewDialogs(list));
  EXPECT_EQ(repository->settings().value(chat->id()), DialogNotificationSettings{chat->id()});
  EXPECT_EQ(repository->settings().value(waMuted->id()), muted(waMuted->id()));
  EXPECT_EQ(repository->settings().value(tg->id()), std::nullopt);

  await(repository->updateNotificationSettings(muted(chat->id())));
  waMuted->setNativeMuted(false, std::nullopt);
  await(repository->updateNotificationSettingsByNewDialogs(list));
  EXPECT_EQ(repository->settings().value(chat->id()), muted(chat->id()));
  // WhatsApp follows its native state again on the second pass, whereas the iMessage choice made
  // by the user stays.
  EXPECT_EQ(repository->settings().value(waMuted->id()), muted(waMuted->id(), false));

  // Also across a restart, where the list may arrive before the stored rows are read.
  waitUntil([&] { return !batches->empty(); });
  stop();
  start(false);
  // Started before init(), when no stored row is known yet. Applying the iMessage default at this
  // point would replace the stored mute.
  auto derive = repository->updateNotificationSettingsByNewDialogs(list);
  await(repository->init());
  await(std::move(derive));
  EXPECT_EQ(repository->settings().value(chat->id()), muted(chat->id()));
}

TEST_F(NotificationFilterTest, AFailedBatchIsTriedAgainAndGivenUpAfterThreeAttempts) {
  const auto ann = imessage.id("ann");
  *failures = 1;
  await(repository->updateNotificationSettings(muted(ann)));
  // One failed attempt and one successful retry make two batches.
  waitUntil([&] { return batches->size() == 2; });
  waitUntil(
      [&] { return storedRows() == std::vector<std::string>{ann.value().toStdString() + " 1 -"}; });

  const auto bob = imessage.id("bob");
  *failures = 5;
  await(repository->updateNotificationSettings(muted(bob)));
  // Two earlier batches plus three attempts for bob. Two of the five failures are left over, so a
  // fourth attempt would fail and be counted too.
  waitUntil([&] { return batches->size() == 5; });
  testing::pumpEvents(700ms);
  EXPECT_EQ(batches->size(), 5u);
  // Only ann's row is there; bob's change was dropped after its third attempt.
  EXPECT_EQ(storedRows().size(), 1u);
}

TEST_F(NotificationFilterTest, AFailedFirstLoadIsTriedAgainAndTheWritesWaitOnlyForIt) {
  const auto ann = imessage.id("ann");
  const auto bob = imessage.id("bob");
  await(repository->updateNotificationSettings(muted(ann)));
  // Makes sure that ann's row exists before the restart, so the second load has something to bring
  // back.
  waitUntil([&] { return storedRows().size() == 1; });
  stop();

  start(false, 1);
  auto loading = repository->init();
  // Made while the first load has failed and its retry is still due. The call log below shows the
  // write coming after the successful load.
  await(repository->updateNotificationSettings(muted(bob)));
  waitUntil([&] { return batches->size() == 1; });
  EXPECT_EQ(*calls, (QStringList{"failed load", "load", "write"}));
  await(std::move(loading));
  EXPECT_TRUE(repository->settings().value(ann)->muted);
  EXPECT_EQ(storedRows(), (std::vector<std::string>{ann.value().toStdString() + " 1 -",
                                                    bob.value().toStdString() + " 1 -"}));
}

TEST_F(NotificationFilterTest, DisposeEndsTheWaitForAnotherLoadAtOnce) {
  stop();
  start(false, 1);
  auto loading = repository->init();
  // Destroys the repository while init() waits to retry; the task is held by the test and must
  // still finish.
  stop();
  QElapsedTimer clock;
  clock.start();
  await(std::move(loading));
  // Finishing within half the retry delay shows that the wait was cut short rather than run out.
  EXPECT_LT(clock.elapsed(), NotificationFilterRepository::kLoadRetryDelay.count() / 2);
  EXPECT_EQ(*calls, QStringList{"failed load"});
}

TEST_F(NotificationFilterTest, DisposeStoresPendingChangesAtOnceEvenBeforeTheLoad) {
  stop();
  start(false);
  const auto ann = imessage.id("ann");
  await(repository->updateNotificationSettings(muted(ann)));
  stop();
  // Read right after stop() without pumping events, so the row must be written by the time
  // dispose() returns.
  EXPECT_EQ(storedRows(), std::vector<std::string>{ann.value().toStdString() + " 1 -"});
}

}  // namespace
}  // namespace lumra::features
