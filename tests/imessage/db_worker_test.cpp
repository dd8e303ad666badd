#include <gtest/gtest.h>

#include <QFile>
#include <filesystem>

#include "core/db/db_error.h"
#include "core/errors.h"
#include "imessage/db_queries/db_worker.h"
#include "support/test_support.h"
#include "testing/messages_fixture/messages_scenarios.h"

namespace lumra::imessage {
namespace {

using core::db::Connection;
using namespace std::chrono_literals;

void setModified(const std::filesystem::path& file, std::chrono::nanoseconds time) {
  std::filesystem::last_write_time(file, std::filesystem::file_time_type(time));
}

std::int64_t countRows(Connection& connection, const std::string& table) {
  auto statement = connection.query("SELECT COUNT(*) FROM " + table);
  statement.step();
  return statement.get<std::int64_t>(0);
}

QCoro::Task<std::int64_t> count(DbWorker& worker, std::string label, std::string table) {
  auto running = worker.runQuery(
      std::move(label), [table](Connection& connection) { return countRows(connection, table); });
  co_return co_await std::move(running);
}

class DbWorkerTest : public ::testing::Test {
 protected:
  testing::TempDir dir;
  std::string path = dir.file("chat.db").toStdString();
};

// The watcher polls on a thread of its own, so the test cannot know which time it stored last:
// it moves a file's time a second at a time until a report comes. At most one report can
// still be on its way from an earlier step, so a file counts as reported after two. Where the
// 25 ms boundary lies is the change detector's own test.
TEST_F(DbWorkerTest, ReportsWritesOfTheFileAndItsLog) {
  QFile(QString::fromStdString(path)).open(QIODevice::WriteOnly);
  DbWorker worker(path);
  int events = 0;
  auto subscription = worker.databaseUpdatedStream().listen([&](auto) { ++events; });
  worker.init();

  std::chrono::nanoseconds time(1'700'000'000'000'000'000);
  const auto reportsMovesOf = [&](const std::string& file) {
    const int before = events;
    testing::waitUntil([&] {
      time += 1s;
      setModified(file, time);
      return events >= before + 2;
    });
  };
  reportsMovesOf(path);
  const auto log = path + "-wal";
  QFile(QString::fromStdString(log)).open(QIODevice::WriteOnly);
  reportsMovesOf(log);
}

// A commit shows only after its write has moved the file's times, and a report made in between
// reads the old data; nothing moves again unless somebody writes. Each commit here leaves the
// times as they were, so only the commit itself can be heard. A commit every few polls, so a
// poll rarely falls between a write and the times put back.
TEST_F(DbWorkerTest, ACommitThatMovesNoTimeIsStillReported) {
  auto writer = Connection::open(path);
  writer.exec("PRAGMA journal_mode = WAL; PRAGMA synchronous = OFF; CREATE TABLE t (x);");
  const auto times = DatabaseFileTimes::read(path);
  DbWorker worker(path);
  int events = 0;
  auto subscription = worker.databaseUpdatedStream().listen([&](auto) { ++events; });
  worker.init();

  // The first commits may come before the watcher's first poll.
  for (int commit = 0; commit < 10 && events == 0; ++commit) {
    writer.execute("INSERT INTO t VALUES (1)");
    setModified(path, *times.main);
    setModified(path + "-wal", *times.log);
    try {
      testing::waitUntil([&] { return events > 0; }, 4 * DatabaseListener::kPollInterval);
    } catch (const testing::DeadlineExceeded&) {
    }
  }
  EXPECT_GT(events, 0);
}

TEST_F(DbWorkerTest, AnswersEachRequestWithItsOwnReply) {
  testing::MessagesFixture fixture(path);
  const auto twins = testing::addTwinChats(fixture, "+15550001", QDateTime::currentDateTimeUtc());
  DbWorker worker(path);
  worker.init();

  // Posted before the worker is ready; equal labels, different answers.
  auto chats = count(worker, "count", "chat");
  auto messages = count(worker, "count", "message");
  auto failing = worker.runQuery("count", [](Connection& connection) {
    return countRows(connection, "no_such_table");
  });
  auto handles = count(worker, "count", "handle");

  EXPECT_EQ(testing::await(std::move(chats)), 3);
  EXPECT_EQ(testing::await(std::move(messages)), 5);
  try {
    testing::await(std::move(failing));
    FAIL() << "the query should fail";
  } catch (const core::db::DbError& error) {
    EXPECT_STREQ(error.what(), "no such table: no_such_table");
  }
  EXPECT_EQ(testing::await(std::move(handles)), 2);
  // Still serving after the failure.
  EXPECT_EQ(testing::await(count(worker, "count", "chat_message_join")), 6);
}

TEST_F(DbWorkerTest, AFileThatCannotBeOpenedFailsTheWaitingRequests) {
  DbWorker worker(dir.file("missing/chat.db").toStdString());
  worker.init();
  auto first = count(worker, "a", "chat");
  auto second = count(worker, "b", "chat");
  EXPECT_THROW(testing::await(std::move(first)), core::db::DbError);
  EXPECT_THROW(testing::await(std::move(second)), core::db::DbError);
  EXPECT_THROW(testing::await(count(worker, "c", "chat")), core::db::DbError);
}

TEST_F(DbWorkerTest, ReadOnlyWorkerNeverWrites) {
  testing::MessagesFixture fixture(path);
  DbWorker worker(path);
  worker.init();
  auto write = worker.runQuery("write", [](Connection& connection) {
    return connection.execute("INSERT INTO handle (id, service) VALUES ('x', 'SMS')");
  });
  try {
    testing::await(std::move(write));
    FAIL() << "a read-only connection wrote";
  } catch (const core::db::DbError& error) {
    EXPECT_EQ(error.primaryCode(), 8 /* SQLITE_READONLY */);
  }
}

TEST_F(DbWorkerTest, ReadWriteWorkerCreatesTheFileInWalMode) {
  DbWorker worker(path, false, true);
  worker.init();
  auto mode = worker.runQuery("mode", [](Connection& connection) {
    connection.exec("CREATE TABLE t (x)");
    auto statement = connection.query("PRAGMA journal_mode");
    statement.step();
    return statement.get<std::string>(0);
  });
  EXPECT_EQ(testing::await(std::move(mode)), "wal");
}

// The fixture writes through its own connections while the worker reads read-only and the
// watcher reports the writes.
TEST_F(DbWorkerTest, ReadsTheGeneratorsDatabaseWhileItWrites) {
  testing::MessagesFixture fixture(path);
  const auto twins = testing::addTwinChats(fixture, "+15550002", QDateTime::currentDateTimeUtc());
  DbWorker worker(path);
  int events = 0;
  auto subscription = worker.databaseUpdatedStream().listen([&](auto) { ++events; });
  worker.init();
  EXPECT_EQ(testing::await(count(worker, "messages", "message")), 5);

  auto start = QDateTime::currentDateTimeUtc();
  int written = 0;
  testing::waitUntil([&] {
    testing::addBurst(fixture, twins.imessageChat, twins.imessageHandle, 31,
                      start.addSecs(++written * 100));
    return events > 0;
  });
  const auto total = testing::await(count(worker, "messages", "message"));
  EXPECT_EQ(total, 5 + 31 * written);
}

}  // namespace
}  // namespace lumra::imessage
