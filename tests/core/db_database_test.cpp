/*
 * Checks the asynchronous database, which runs each piece of work on a thread of its own and hands
 * the result or the failure back to the awaiting coroutine. Work is queued by calling run and goes
 * one piece at a time, in that order. Destroying the database fails what is still queued, but
 * waits for the piece that is running.
 */
#include <gtest/gtest.h>

#include <latch>
#include <thread>

#include "core/db/database.h"
#include "core/db/db_error.h"
#include "core/gui_thread.h"
#include "support/test_support.h"

namespace lumra::core::db {
namespace {

using testing::await;

class DatabaseTest : public ::testing::Test {
 protected:
  std::unique_ptr<Database> open() {
    const std::string path = _dir.file("async.db").toStdString();
    return await(Database::open([path] { return Connection::open(path); }));
  }
  testing::TempDir _dir;
};

// Records where the work ran and where the coroutine went on afterwards.
struct Outcome {
  std::thread::id workThread;
  std::int64_t rowId;
  bool resumedOnGuiThread;
};

QCoro::Task<Outcome> insertOn(Database& database, std::string name) {
  // Queued before the co_await, so calling insertOn is enough to fix its place in line. The name
  // is copied into the work because that runs on another thread.
  auto inserting = database.run([name](Connection& db) {
    db.execute("INSERT INTO items (name) VALUES (?)", name);
    return std::pair(std::this_thread::get_id(), db.lastInsertRowId());
  });
  const auto [thread, rowId] = co_await std::move(inserting);
  co_return Outcome{thread, rowId, isGuiThread()};
}

TEST_F(DatabaseTest, WorkRunsInOrderOnTheDatabaseThreadAndResumesOnTheGuiThread) {
  auto database = open();
  await(database->run([](Connection& db) { db.exec("CREATE TABLE items (name TEXT)"); }));

  // Handed over together, they run one after the other in that order.
  auto first = insertOn(*database, "first");
  auto second = insertOn(*database, "second");
  const Outcome one = await(std::move(first));
  const Outcome two = await(std::move(second));
  EXPECT_NE(one.workThread, std::this_thread::get_id());
  EXPECT_EQ(one.workThread, two.workThread);
  EXPECT_TRUE(one.resumedOnGuiThread && two.resumedOnGuiThread);
  // The table starts empty, so row ids 1 and 2 show that the first insert ran first.
  EXPECT_EQ(one.rowId, 1);
  EXPECT_EQ(two.rowId, 2);
}

TEST_F(DatabaseTest, FailuresReachTheAwaitingCoroutine) {
  auto database = open();
  try {
    await(database->run([](Connection& db) { return db.execute("DELETE FROM nowhere"); }));
    FAIL() << "no failure";
  } catch (const DbError& error) {
    EXPECT_STREQ(error.what(), "no such table: nowhere");
  }
  const std::string missing = _dir.file("missing.db").toStdString();
  EXPECT_THROW(
      await(Database::open([missing] { return Connection::open(missing, OpenMode::readOnly); })),
      DbError);
}

// Turns success or failure into a text. It awaits the task as soon as it is called, so it is
// already waiting when the database closes.
QCoro::Task<std::string> outcomeOf(QCoro::Task<> task) {
  try {
    co_await std::move(task);
    co_return "done";
  } catch (const std::exception& error) {
    co_return error.what();
  }
}

TEST_F(DatabaseTest, ClosingFailsTheWorkStillQueued) {
  auto database = open();
  std::latch started(1), release(1);
  auto running = outcomeOf(database->run([&](Connection&) {
    started.count_down();
    release.wait();
  }));
  auto queued = outcomeOf(database->run([](Connection&) {}));
  // Once the first job is known to be running, the second is certain to be still queued behind it.
  started.wait();

  // The close waits for the running job, so it happens off the GUI thread here.
  std::thread closer([&] { database.reset(); });
  // Awaited while the first job is still blocked: queued work fails without waiting for the
  // running one. Releasing first could let the second job run.
  EXPECT_EQ(await(std::move(queued)), "The database is closed");
  release.count_down();
  closer.join();
  EXPECT_EQ(await(std::move(running)), "done");
}

}  // namespace
}  // namespace lumra::core::db
