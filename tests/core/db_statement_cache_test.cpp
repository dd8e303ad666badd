#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "core/db/connection.h"
#include "core/db/db_error.h"
#include "core/db/statement_cache.h"
#include "support/test_support.h"

namespace lumra::core::db {
namespace {

class StatementCacheTest : public ::testing::Test {
 protected:
  std::string path() const { return _dir.file("test.db").toStdString(); }
  Connection open() {
    Connection db = Connection::open(path());
    db.exec("CREATE TABLE IF NOT EXISTS items (id INTEGER PRIMARY KEY, name TEXT UNIQUE)");
    return db;
  }

  testing::TempDir _dir;
};

// Each use of one SQL text gets the statement back as a fresh one: its own parameters only,
// from the first row, with nothing left of a use that failed.
TEST_F(StatementCacheTest, KeptStatementStartsAfreshEachUse) {
  Connection db = open();
  constexpr auto kInsert = "INSERT INTO items (id, name) VALUES (?, ?)";
  db.execute(kInsert, 1, "one");
  db.execute(kInsert, 2, "two");
  EXPECT_THROW(db.execute(kInsert, 3, "two"), DbError);
  db.execute(kInsert, 3, "three");

  constexpr auto kByName = "SELECT id FROM items WHERE name = ? OR ?";
  const auto idOf = [&](auto... values) {
    Statement statement = db.prepare(kByName);
    statement.bindAll(values...);
    return statement.step() ? statement.get<int>(0) : 0;
  };
  EXPECT_EQ(idOf("two", false), 2);
  EXPECT_EQ(idOf("three", false), 3);
  // Unbound parameters are NULL again, not the last use's values.
  EXPECT_EQ(idOf(), 0);

  // A statement dropped on its first row reads from the start when taken again.
  constexpr auto kAll = "SELECT name FROM items ORDER BY id";
  db.query(kAll).step();
  Statement all = db.query(kAll);
  ASSERT_TRUE(all.step());
  EXPECT_EQ(all.get<std::string>(0), "one");

  // A runtime failure leaves the statement ready for the next use.
  constexpr auto kJson = "SELECT json(?)";
  EXPECT_THROW(db.query(kJson, "{").step(), DbError);
  Statement json = db.query(kJson, "[1]");
  ASSERT_TRUE(json.step());
  EXPECT_EQ(json.get<std::string>(0), "[1]");
}

// A dropped statement, finished or not, holds no read lock: another connection can commit.
TEST_F(StatementCacheTest, DroppedStatementLetsOtherConnectionsWrite) {
  Connection reader = open();
  reader.execute("INSERT INTO items (name) VALUES ('a'), ('b')");
  reader.query("SELECT name FROM items").step();

  Connection writer = Connection::open(path());
  EXPECT_NO_THROW(writer.execute("INSERT INTO items (name) VALUES ('c')"));
}

// The same SQL in use twice at once, as a query nested in another's rows: two statements.
TEST_F(StatementCacheTest, NestedUsesOfOneSqlReadApart) {
  Connection db = open();
  db.execute("INSERT INTO items (id, name) VALUES (1, 'one'), (2, 'two')");
  constexpr auto kFrom = "SELECT id FROM items WHERE id >= ? ORDER BY id";
  Statement outer = db.query(kFrom, 1);
  std::vector<int> seen;
  while (outer.step()) {
    Statement inner = db.query(kFrom, 2);
    ASSERT_TRUE(inner.step());
    seen.push_back(outer.get<int>(0) * 10 + inner.get<int>(0));
  }
  EXPECT_EQ(seen, (std::vector<int>{12, 22}));
}

// Another connection changing the schema, as an update of the Messages app would: a kept
// statement reads the new columns, and fails as a new one would once its table is gone.
TEST_F(StatementCacheTest, KeptStatementFollowsSchemaChanges) {
  Connection db = open();
  db.execute("INSERT INTO items (id, name) VALUES (1, 'one')");
  constexpr auto kAll = "SELECT * FROM items";
  EXPECT_EQ(db.query(kAll).columnCount(), 2);

  Connection other = Connection::open(path());
  other.exec("ALTER TABLE items ADD COLUMN extra TEXT DEFAULT 'x'");
  {
    Statement widened = db.query(kAll);
    ASSERT_TRUE(widened.step());
    EXPECT_EQ(widened.columnCount(), 3);
    EXPECT_EQ(widened.get<std::string>("extra"), "x");
  }

  other.exec("DROP TABLE items");
  try {
    db.query(kAll).step();
    ADD_FAILURE() << "read a dropped table";
  } catch (const DbError& error) {
    EXPECT_STREQ(error.what(), "no such table: items");
  }
}

// Full, the cache lets go of the statement used longest ago.
TEST(StatementCache, EvictsTheLeastRecentlyUsed) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
  const auto sqlOf = [](std::size_t i) { return "SELECT " + std::to_string(i); };
  {
    StatementCache cache;
    const auto give = [&](const std::string& sql) {
      sqlite3_stmt* statement = nullptr;
      ASSERT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr), SQLITE_OK);
      cache.give(sql, statement);
    };
    for (std::size_t i = 0; i < StatementCache::kCapacity; ++i) give(sqlOf(i));
    // Used again: the oldest is now "SELECT 1".
    sqlite3_stmt* first = cache.take(sqlOf(0));
    ASSERT_NE(first, nullptr);
    cache.give(sqlOf(0), first);
    give(sqlOf(StatementCache::kCapacity));

    EXPECT_EQ(cache.size(), StatementCache::kCapacity);
    EXPECT_EQ(cache.take(sqlOf(1)), nullptr);
    for (const std::size_t kept : {std::size_t{0}, std::size_t{2}, StatementCache::kCapacity}) {
      sqlite3_stmt* statement = cache.take(sqlOf(kept));
      ASSERT_NE(statement, nullptr) << kept;
      EXPECT_EQ(cache.take(sqlOf(kept)), nullptr) << "taken twice";
      sqlite3_finalize(statement);
    }
  }
  // Every statement was finalized: the connection closes.
  EXPECT_EQ(sqlite3_close(db), SQLITE_OK);
}

}  // namespace
}  // namespace lumra::core::db
