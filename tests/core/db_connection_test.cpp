/*
 * Exercises the SQLite connection wrapper on real files: binding and reading values, error codes,
 * transactions, and several connections writing to one file. Work given to a write transaction
 * commits when it returns and rolls back when it throws, and the row counts afterwards show which
 * happened. Files are used rather than in-memory databases because several tests open a second
 * connection to the same data.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <thread>

#include "core/db/app_database.h"
#include "core/db/connection.h"
#include "core/db/db_error.h"
#include "support/test_support.h"

namespace lumra::core::db {
namespace {

class ConnectionTest : public ::testing::Test {
 protected:
  std::string path() const { return _dir.file("test.db").toStdString(); }
  Connection open() {
    // May be called again on the same file, since the table is created only if it is not there
    // yet.
    Connection db = Connection::open(path());
    db.exec(
        "CREATE TABLE IF NOT EXISTS items (id INTEGER PRIMARY KEY, name TEXT UNIQUE, "
        "amount REAL, data BLOB)");
    return db;
  }
  static int count(Connection& db) {
    Statement statement = db.query("SELECT count(*) FROM items");
    statement.step();
    return statement.get<int>(0);
  }

  testing::TempDir _dir;
};

TEST_F(ConnectionTest, BoundValuesComeBackWithTheirTypes) {
  Connection db = open();
  // Quotes, a non-ASCII letter and SQL text in one value: a bound parameter is stored as data and
  // is not parsed.
  const QString name = QStringLiteral("Zoë's \"chat\"; DROP TABLE items; --");
  // The length is given because the first byte is zero, which would end a C string at once.
  const QByteArray data("\x00\x01\xff", 3);
  db.execute("INSERT INTO items (id, name, amount, data) VALUES (?, ?, ?, ?)",
             std::int64_t{1} << 40, name, 2.5, data);
  // Three ways to bind NULL: an empty optional, std::nullopt and nullptr.
  db.execute("INSERT INTO items (id, name, amount, data) VALUES (?, ?, ?, ?)", 7,
             std::optional<std::string>(), std::nullopt, nullptr);

  // Descending order puts the id 2^40, too large for 32 bits, before the row with id 7.
  Statement rows = db.query("SELECT id, name, amount, data FROM items ORDER BY id DESC");
  ASSERT_TRUE(rows.step());
  EXPECT_EQ(rows.get<std::int64_t>("id"), std::int64_t{1} << 40);
  EXPECT_EQ(rows.get<QString>(1), name);
  EXPECT_EQ(rows.get<std::string>(1), name.toStdString());
  EXPECT_DOUBLE_EQ(rows.get<double>(2), 2.5);
  EXPECT_EQ(rows.get<QByteArray>(3), data);
  ASSERT_TRUE(rows.step());
  EXPECT_EQ(rows.get<int>(0), 7);
  EXPECT_EQ(rows.get<std::optional<QString>>(1), std::nullopt);
  EXPECT_TRUE(rows.isNull(3));
  // NULL needs an optional target; reading it as a plain string throws instead of giving an empty
  // one.
  EXPECT_THROW(rows.get<std::string>(1), TypeError);
  EXPECT_FALSE(rows.step());
}

TEST_F(ConnectionTest, FailuresCarrySqlitesMessageAndCode) {
  Connection db = open();
  db.execute("INSERT INTO items (name) VALUES (?)", "a");

  // Returns the error so that its message and codes can both be checked. An action that does not
  // throw is recorded as a test failure and yields a placeholder with code 0.
  const auto failure = [&](auto&& action) -> DbError {
    try {
      action();
    } catch (const DbError& error) {
      return error;
    }
    ADD_FAILURE() << "no DbError";
    return DbError("", 0);
  };
  const DbError duplicate =
      failure([&] { db.execute("INSERT INTO items (name) VALUES (?)", "a"); });
  EXPECT_STREQ(duplicate.what(), "UNIQUE constraint failed: items.name");
  // The extended code holds the primary one in its low byte: 2067 is 8 * 256 + 19, and 19 is
  // SQLITE_CONSTRAINT.
  EXPECT_EQ(duplicate.code(), SQLITE_CONSTRAINT_UNIQUE);
  EXPECT_EQ(duplicate.primaryCode(), SQLITE_CONSTRAINT);

  EXPECT_STREQ(failure([&] { db.prepare("SELECT * FROM nowhere"); }).what(),
               "no such table: nowhere");
  // A second statement would never run, so it is refused rather than dropped.
  EXPECT_EQ(failure([&] { db.prepare("SELECT 1; DELETE FROM items"); }).code(), SQLITE_MISUSE);
  EXPECT_EQ(count(db), 1);

  // Opening read-only does not create a missing file, so this fails instead of giving an empty
  // database.
  EXPECT_THROW(Connection::open(_dir.file("missing.db").toStdString(), OpenMode::readOnly),
               DbError);
  Connection reader = Connection::open(path(), OpenMode::readOnly);
  EXPECT_EQ(failure([&] { reader.execute("DELETE FROM items"); }).primaryCode(), SQLITE_READONLY);
}

TEST_F(ConnectionTest, WriteTransactionRollsBackWhenWorkThrows) {
  Connection db = open();
  EXPECT_THROW(db.writeTransaction([](Connection& c) {
    c.execute("INSERT INTO items (name) VALUES (?)", "lost");
    throw StateError("stop");
  }),
               StateError);
  EXPECT_EQ(count(db), 0);
  EXPECT_FALSE(db.inTransaction());

  // Inside another transaction only the inner part is undone.
  db.writeTransaction([](Connection& c) {
    c.execute("INSERT INTO items (name) VALUES (?)", "kept");
    // The second insert repeats the unique name "kept" and throws, which also undoes the row
    // before it. The error is caught inside the outer work, so the outer transaction still commits
    // its one row.
    EXPECT_THROW(c.writeTransaction([](Connection& inner) {
      inner.execute("INSERT INTO items (name) VALUES (?)", "undone");
      inner.execute("INSERT INTO items (name) VALUES (?)", "kept");
    }),
                 DbError);
  });
  EXPECT_EQ(count(db), 1);
}

struct Item {
  std::int64_t id;
  QString name;
};

// Reads by position, so the SELECT has to list the id first and the name second.
Item readItem(Statement& row) {
  return {row.get<std::int64_t>(0), row.get<QString>(1)};
}

TEST_F(ConnectionTest, InsertedRowIsReadBackInTheSameTransaction) {
  Connection db = open();
  // SQLite gives a new row the largest rowid plus one, so the next insert gets 42.
  db.execute("INSERT INTO items (id, name) VALUES (41, 'older')");
  const Item item = insertAndReadBack(db, "INSERT INTO items (name) VALUES (?)",
                                      "SELECT id, name FROM items WHERE rowid = ?", readItem,
                                      QStringLiteral("new"));
  EXPECT_EQ(item.id, 42);
  EXPECT_EQ(item.name, QStringLiteral("new"));

  // A failing read-back leaves no row behind.
  EXPECT_THROW(insertAndReadBack(db, "INSERT INTO items (name) VALUES (?)",
                                 "SELECT id, missing FROM items WHERE rowid = ?", readItem, "x"),
               DbError);
  // The rows "older" and "new". The insert of "x" was rolled back when the read-back named a
  // column that does not exist.
  EXPECT_EQ(count(db), 2);
}

// The app, the WhatsApp worker and the sender program write the same file through their own
// connections; each waits for the others' write lock instead of failing.
TEST_F(ConnectionTest, ConnectionsOnOneFileWriteInTurns) {
  {
    // Closed at the end of the block, before the writers open their own connections.
    Connection setup = openAppConnection(path());
    setup.exec("CREATE TABLE counter (id INTEGER PRIMARY KEY, value INTEGER NOT NULL)");
    setup.exec("INSERT INTO counter VALUES (1, 0)");
  }
  constexpr int kRounds = 150;
  std::atomic<int> failures = 0;
  std::string firstFailure;
  const auto writer = [&] {
    try {
      Connection db = openAppConnection(path());
      for (int round = 0; round < kRounds; ++round) {
        db.writeTransaction([](Connection& c) {
          // Read and update share one write transaction, so no other writer gets in between.
          // Otherwise two writers could both read 5 and both store 6, losing one step.
          Statement read = c.query("SELECT value FROM counter WHERE id = 1");
          read.step();
          c.execute("UPDATE counter SET value = ? WHERE id = 1", read.get<int>(0) + 1);
        });
        // A reader meanwhile sees a committed value on the write-ahead log.
        Statement read = db.query("SELECT value FROM counter");
        read.step();
      }
    } catch (const std::exception& error) {
      // Only the thread that raises the count from zero writes the text, and it is read after the
      // joins, so it needs no lock.
      if (failures++ == 0) firstFailure = error.what();
    }
  };
  std::thread a(writer), b(writer), c(writer);
  a.join();
  b.join();
  c.join();
  EXPECT_EQ(failures, 0) << firstFailure;
  Connection db = Connection::open(path(), OpenMode::readOnly);
  Statement total = db.query("SELECT value FROM counter");
  total.step();
  // 3 writers times 150 rounds gives 450; a lost update would leave it lower.
  EXPECT_EQ(total.get<int>(0), 3 * kRounds);
}

}  // namespace
}  // namespace lumra::core::db
