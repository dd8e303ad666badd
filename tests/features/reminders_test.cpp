/*
 * Checks which reminders are listed as due while refreshes, edits and a dispose overlap. The clock
 * is manual, so a refresh after the first happens when a test advances it. The data source wraps
 * the SQLite one, counts reads and can hold one back, which lets a test change rows while an older
 * result is still on its way. Rows needed at the first refresh must be inserted before start().
 */
#include <gtest/gtest.h>

#include "core/completer.h"
#include "core/errors.h"
#include "feature_fixture.h"
#include "features/reminders/reminders_repository.h"
#include "features/reminders/reminders_sqlite_ds.h"
#include "testing/manual_clock/manual_clock.h"

namespace lumra::features {
namespace {

using namespace std::chrono_literals;
using testing::await;
using testing::waitUntil;

// The stored reminders, with a read that can be held after it has read the rows, as a slow
// refresh would be.
class SlowReadRemindersDs final : public RemindersDs {
 public:
  explicit SlowReadRemindersDs(core::db::Database& db) : _inner(db) {}

  QCoro::Task<std::vector<ReminderEntity>> getAllReminders() override {
    // Counted on entry, while finishedReads is counted after any hold. If the two differ, a read
    // is still under way, and the tests wait on these numbers to know how far a refresh has come.
    ++reads;
    auto reading = _inner.getAllReminders();
    auto rows = co_await std::move(reading);
    if (holdNextRead) {
      // Cleared before the wait, so just this read is held and one that starts meanwhile passes
      // straight through. The flag is looked at after the rows were fetched, so a held read
      // returns what was stored before the hold.
      holdNextRead = false;
      auto released = _release.wait();
      co_await released;
    }
    ++finishedReads;
    co_return rows;
  }
  QCoro::Task<ReminderEntity> addReminder(AddReminderDTO reminder) override {
    return _inner.addReminder(std::move(reminder));
  }
  QCoro::Task<> markReminderAsDone(qint64 id) override { return _inner.markReminderAsDone(id); }
  QCoro::Task<> deleteReminder(qint64 id) override { return _inner.deleteReminder(id); }
  QCoro::Task<ReminderEntity> updateReminder(qint64 id, QString text) override {
    return _inner.updateReminder(id, std::move(text));
  }

  // One completer serves the whole object, so a test holds no more than one read.
  void release() { _release.complete(); }

  bool holdNextRead = false;
  int reads = 0;
  int finishedReads = 0;

 private:
  RemindersSqliteDs _inner;
  core::Completer<> _release;
};

class RemindersTest : public ::testing::Test {
 protected:
  ~RemindersTest() override {
    // Runs before the members are destroyed, so the clock and the database still exist. A test may
    // have disposed already, so dispose() has to accept a second call; the pointer is null until
    // start() has run.
    if (repository) repository->dispose();
  }

  // The repository over the test database, after its first refresh.
  RemindersRepository& start() {
    auto ds = std::make_unique<SlowReadRemindersDs>(database.db());
    // Kept before ownership moves into the repository; the pointer is valid only as long as the
    // repository lives.
    store = ds.get();
    repository = std::make_unique<RemindersRepository>(*capture.analytics, std::move(ds), clock);
    // The constructor itself triggers the first refresh, so the test goes on only when that read
    // has finished.
    waitUntil([&] { return store->finishedReads == 1; });
    return *repository;
  }

  // The manual clock's time, cut to the milliseconds that QDateTime can hold.
  QDateTime now() const {
    return QDateTime::fromMSecsSinceEpoch(
        std::chrono::duration_cast<std::chrono::milliseconds>(clock.now().time_since_epoch())
            .count());
  }

  void insertRow(const QString& participantId, const QDateTime& date, bool done = false) {
    // Written past the repository, so nothing is published and the row shows up only with a later
    // refresh.
    database.exec(QString("INSERT INTO reminders (participant_id, text, date, is_done) "
                          "VALUES ('%1', 'call', '%2', %3)")
                      .arg(participantId, date.toString(Qt::ISODateWithMs))
                      .arg(done ? 1 : 0)
                      .toStdString());
  }

  std::vector<qint64> due() const { return repository->dueReminderIds().value(); }

  testing::AppDatabaseFixture database;
  testing::AnalyticsCapture capture;
  // A fixed local time, so the results do not depend on when the test runs.
  testing::ManualClock clock{std::chrono::system_clock::time_point(
      std::chrono::milliseconds(QDateTime(QDate(2026, 12, 14), QTime(9, 0)).toMSecsSinceEpoch()))};
  SlowReadRemindersDs* store = nullptr;
  std::unique_ptr<RemindersRepository> repository;
};

TEST_F(RemindersTest, PastDueRemindersAreListedLatestFirstAndLeaveAtOnceWhenMarkedDone) {
  insertRow("1", now().addDays(-2));         // id 1
  insertRow("2", now().addSecs(-60));        // id 2
  insertRow("3", now().addSecs(-30), true);  // id 3, done
  insertRow("4", now().addSecs(3600));       // id 4, not yet due
  auto& reminders = start();
  // Reminder 2 is one minute late and reminder 1 two days, so 2 comes first; 3 is done and 4 is
  // due in an hour.
  EXPECT_EQ(due(), (std::vector<qint64>{2, 1}));
  // A reminder that is not yet due is held all the same; it is just left out of the due list.
  EXPECT_EQ(reminders.reminders().value(4)->text, "call");

  await(reminders.markReminderAsDone(*reminders.reminders().value(2)));

  // Checked without waiting: the list is already updated when the call completes, with no refresh
  // in between.
  EXPECT_EQ(due(), (std::vector<qint64>{1}));
  EXPECT_EQ(database.column("SELECT is_done FROM reminders WHERE id = 2"),
            (std::vector<std::string>{"1"}));
  capture.waitForEvents(1);
  EXPECT_EQ(capture.events(), (std::vector<std::string>{"reminder_read_event"}));
}

TEST_F(RemindersTest, AReminderFiveSecondsAheadIsListedWithinFifteenSeconds) {
  auto& reminders = start();
  std::vector<qint64> changed;
  auto subscription = reminders.reminderChanges().listen([&](qint64 id) { changed.push_back(id); });

  await(reminders.addReminder(
      {.participantId = "42", .text = "call back", .date = now().addSecs(5)}));
  EXPECT_TRUE(due().empty());
  ASSERT_TRUE(reminders.reminders().value(1));
  EXPECT_EQ(reminders.reminders().value(1)->date, now().addSecs(5));

  // Five seconds ahead of the start, the reminder is ten seconds overdue after this step.
  clock.advance(15s);
  waitUntil([&] { return due() == std::vector<qint64>{1}; });
  // The stream carries the participant's id, 42, and not the reminder's id, 1.
  waitUntil([&] { return changed == std::vector<qint64>{42}; });
}

TEST_F(RemindersTest, AnAddWithAParticipantIdThatIsNotANumberStoresNothing) {
  auto& reminders = start();
  // The date is valid, so the id is the only reason to refuse. It arrives as text but has to be a
  // number.
  EXPECT_THROW(await(reminders.addReminder({.participantId = "anna", .text = "x", .date = now()})),
               core::FormatError);
  EXPECT_TRUE(database.column("SELECT id FROM reminders").empty());
}

TEST_F(RemindersTest, AMissingReminderIsNotFound) {
  insertRow("1", now().addSecs(-60));
  auto& reminders = start();
  // A copy, because it is still needed after the reminder has been deleted.
  const ReminderEntity reminder = *reminders.reminders().value(1);
  await(reminders.deleteReminder(reminder));
  EXPECT_TRUE(due().empty());
  // A deleted reminder keeps its last value.
  EXPECT_EQ(reminders.reminders().value(1), reminder);

  // Wrapped in functions because a QCoro task starts when it is created; this way each call runs
  // inside its own try block. Id 1 is still held in memory, 99 never was, and both must give the
  // same error.
  const std::vector<std::function<QCoro::Task<>()>> calls = {
      [&] { return reminders.deleteReminder(reminder); },
      [&] { return reminders.markReminderAsDone(reminder); },
      [&] { return reminders.updateReminder(1, "again"); },
      [&] { return reminders.updateReminder(99, "never seen"); },
  };
  for (std::size_t i = 0; i < calls.size(); ++i) {
    try {
      await(calls[i]());
      ADD_FAILURE() << "call " << i << " succeeded";
    } catch (const core::NotFoundError& error) {
      EXPECT_STREQ(error.what(), "Reminder not found") << i;
    }
  }
}

TEST_F(RemindersTest, EditingReplacesTheTextAndAPersonsListHoldsDoneOnesToo) {
  insertRow("7", now().addSecs(-60));
  insertRow("7", now().addSecs(60), true);
  insertRow("8", now().addSecs(-60));
  auto& reminders = start();

  await(reminders.updateReminder(1, "call back"));

  EXPECT_EQ(reminders.reminders().value(1)->text, "call back");
  const auto list = await(reminders.getRemindersByParticipantId(7));
  ASSERT_EQ(list.size(), 2u);
  // Person 7 has row 1, a minute ago, and row 2, a minute ahead and done. The later date comes
  // first, so row 2 leads; row 3 belongs to person 8.
  EXPECT_EQ(list[0].id, 2);
  EXPECT_TRUE(list[0].isDone);
  EXPECT_EQ(list[1].text, "call back");
}

TEST_F(RemindersTest, AReminderMarkedDoneWhileASlowRefreshRunsStaysGone) {
  insertRow("1", now().addSecs(-60));
  auto& reminders = start();
  ASSERT_EQ(due(), (std::vector<qint64>{1}));

  // start() has used the first read, so this holds the second, which the next step of the clock
  // triggers.
  store->holdNextRead = true;
  clock.advance(RemindersRepository::kRefreshInterval);
  waitUntil([&] { return store->reads == 2; });
  // Marked done while the held read still carries the reminder as open; publishing that result
  // would bring it back.
  await(reminders.markReminderAsDone(*reminders.reminders().value(1)));
  EXPECT_TRUE(due().empty());

  store->release();
  // The held read saw the reminder before it was done; the refresh reads again.
  waitUntil([&] { return store->finishedReads == 3; });
  // Gives a late publication the chance to happen before the list is checked.
  testing::pumpEvents();
  EXPECT_TRUE(due().empty());
  EXPECT_TRUE(reminders.reminders().value(1)->isDone);
}

TEST_F(RemindersTest, AnOlderRefreshDoesNotReplaceANewerOne) {
  auto& reminders = start();
  store->holdNextRead = true;
  clock.advance(RemindersRepository::kRefreshInterval);
  waitUntil([&] { return store->reads == 2; });
  insertRow("1", now().addSecs(-60));  // written by another connection, after the held read

  // Starts a third read. The hold applied to the second alone, so this one finishes first and
  // lists the new row.
  clock.advance(RemindersRepository::kRefreshInterval);
  waitUntil([&] { return due() == std::vector<qint64>{1}; });
  // The held read returns an empty result, which would clear the list if it were published over
  // the newer one.
  store->release();
  waitUntil([&] { return store->finishedReads == 3; });
  testing::pumpEvents();
  EXPECT_EQ(due(), (std::vector<qint64>{1}));
  EXPECT_TRUE(reminders.reminders().value(1));
}

TEST_F(RemindersTest, NothingRefreshesOrIsPublishedAfterDispose) {
  auto& reminders = start();
  store->holdNextRead = true;
  clock.advance(RemindersRepository::kRefreshInterval);
  waitUntil([&] { return store->reads == 2; });
  // Already due, so any refresh published after dispose() would show it in the list.
  insertRow("1", now().addSecs(-60));

  reminders.dispose();
  EXPECT_EQ(clock.activeTimers(), 0);
  // Three intervals pass and the number of reads stays at 2, so the timer is really gone.
  clock.advance(RemindersRepository::kRefreshInterval * 3);
  store->release();
  // The held read still runs to its end after dispose(), and its result must be dropped.
  waitUntil([&] { return store->finishedReads == 2; });
  testing::pumpEvents();
  EXPECT_EQ(store->reads, 2);
  EXPECT_TRUE(due().empty());
}

}  // namespace
}  // namespace lumra::features
