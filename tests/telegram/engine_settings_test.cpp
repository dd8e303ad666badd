/*
 * Runs the engine's settings store through start, put, get and shutdown, and checks what reached
 * the disk by reading settings.db over a separate database connection. The running store is shared
 * by the whole process, so each test starts it over a temporary folder of its own and shuts it
 * down at the end. Rows are seeded before the start, so that the start meets them, and inspected
 * after a shutdown.
 */
#include <gtest/gtest.h>

#include "core/db/connection.h"
#include "support/test_support.h"
#include "telegram/engine/runtime/settings.h"
#include "telegram/engine/runtime/settings_exception.h"
#include "telegram_test_support.h"

namespace lumra::telegram {
namespace {

using testing::await;

class EngineSettingsTest : public ::testing::Test {
 protected:
  // Also runs when the test has already shut the store down or when its start threw, so a shutdown
  // with nothing running must succeed.
  void TearDown() override { await(Settings::shutdown()); }
  // What the file holds under `key`, as JSON text; empty when nothing.
  std::string stored(const std::string& key) const {
    auto db = core::db::Connection::open(folder.file("settings.db").toStdString());
    auto row = db.query(R"(SELECT value FROM "TolvaineSettings" WHERE key = ?)", key);
    // A missing key reads as an empty string, while a stored JSON null reads as the text null, so
    // the two stay distinguishable.
    return row.step() ? row.get<std::string>(0) : std::string();
  }
  void store(const std::string& key, const std::string& json) const {
    auto db = core::db::Connection::open(folder.file("settings.db").toStdString());
    // Seeding happens before the engine has opened the file, so the table may not exist yet.
    db.exec(
        R"(CREATE TABLE IF NOT EXISTS "TolvaineSettings" (key TEXT PRIMARY KEY, value TEXT NOT NULL))");
    db.execute(R"(INSERT INTO "TolvaineSettings" (key, value) VALUES (?, ?))", key, json);
  }
  // Destroyed only after TearDown, so the store is shut down while its folder still exists.
  testing::TempDir folder;
};

TEST_F(EngineSettingsTest, FreshBoxHoldsVersionOneAndKeepsWritesInOrder) {
  EXPECT_THROW(Settings::instance(), SettingsException);
  Settings* settings = await(Settings::start(folder.path()));
  EXPECT_EQ(await(Settings::start(folder.path())), settings);
  EXPECT_EQ(settings->get<int>(V1Settings::lastDatabaseId), 0);
  EXPECT_EQ(settings->get<double>(V1Settings::textScale), 1.0);

  int written = 0;
  auto sub = settings->addListener([&] { ++written; });
  settings->put(V1Settings::lastDatabaseId, 4);
  settings->put(V1Settings::lastDatabaseId, 12);
  // Read before waiting for the listener: a put must be visible to readers at once.
  EXPECT_EQ(settings->get<int>(V1Settings::lastDatabaseId), 12);
  testing::waitUntil([&] { return written == 2; });

  await(Settings::shutdown());
  EXPECT_EQ(stored("version"), "1");
  EXPECT_EQ(stored("lastDatabaseId"), "12");
  EXPECT_EQ(await(Settings::start(folder.path()))->get<int>(V1Settings::lastDatabaseId), 12);
}

TEST_F(EngineSettingsTest, ANewerStoredVersionStopsTheStart) {
  store("version", "2");
  try {
    await(Settings::start(folder.path()));
    ADD_FAILURE() << "a newer box was opened";
  } catch (const SettingsException& e) {
    EXPECT_STREQ(e.what(), "SettingsException[] Settings Current version 1 < saved version 2");
  }
  // A failed start must leave no half-started instance behind.
  try {
    Settings::instance();
    ADD_FAILURE() << "a store is kept";
  } catch (const SettingsException& e) {
    EXPECT_EQ(e.message(), "Not ready yet");
  }
}

TEST_F(EngineSettingsTest, ValuesOfAnotherTypeOrEmptyGiveTheDefault) {
  // The stored JSON is the string "3" with its quotes, not the number 3, so an int read falls back
  // to the default 0.
  store("lastDatabaseId", R"("3")");
  testing::EngineLogCapture log;
  auto* settings = await(Settings::start(folder.path()));
  EXPECT_EQ(settings->get<int>(V1Settings::lastDatabaseId), 0);
  EXPECT_TRUE(
      log.lines().contains("Settings lastDatabaseId is not a int. Returning default value"));

  try {
    settings->put(V1Settings::lastDatabaseId, nullptr);
    ADD_FAILURE() << "nothing was stored for a non-nullable setting";
  } catch (const SettingsException& e) {
    EXPECT_EQ(e.message(), "lastDatabaseId is not nullable");
  }
  settings->put(V1Settings::isRoundScreen, true);
  settings->put(V1Settings::isRoundScreen, nullptr);
  EXPECT_EQ(settings->get<bool>(V1Settings::isRoundScreen), std::nullopt);
  await(Settings::shutdown());
  // Putting null keeps the row and writes null into it; a deleted row would read as an empty
  // string here.
  EXPECT_EQ(stored("isRoundScreen"), "null");
}

}  // namespace
}  // namespace lumra::telegram
