/*
 * Checks the schema of the app's SQLite file and the ways a file gets to it: new, from before
 * migrations were recorded, at version 1, already current, newer than the app, and failing
 * halfway. Each test has its own file in a temporary directory and closes its connections between
 * steps, so what it reads back is what was stored. The expected schema is written out as text
 * below, and "unchanged" is checked either on the file's bytes or on a text dump of schema and
 * rows.
 */
#include "core/db/app_database.h"

#include <gtest/gtest.h>

#include <QFile>
#include <map>
#include <set>

#include "core/db/database_migrations.h"
#include "core/db/db_error.h"
#include "support/test_support.h"

namespace lumra::core::db {
namespace {

using testing::await;

// The main file alone: the last connection to close has folded the log back into it.
std::string fileBytes(const std::string& path) {
  EXPECT_FALSE(QFile::exists(QString::fromStdString(path + "-wal")));
  QFile file(QString::fromStdString(path));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path;
  return file.readAll().toStdString();
}

// Reads the first column as text, whatever its type. Queries on nullable columns wrap them in
// `ifnull`, so that NULL shows up as a visible mark.
std::vector<std::string> column(Connection& db, const std::string& sql) {
  std::vector<std::string> values;
  Statement statement = db.query(sql);
  while (statement.step()) values.push_back(statement.get<std::string>(0));
  return values;
}

// Schema and every row, as text: equal snapshots mean an unchanged database.
std::string snapshot(const std::string& path) {
  // Read-only, so that taking a snapshot cannot itself change the file.
  Connection db = Connection::open(path, OpenMode::readOnly);
  std::string out;
  // Indexes that SQLite makes for its own constraints have no SQL, hence the `ifnull`. Sorting
  // keeps the text independent of the order of creation. The migration bookkeeping and the id
  // counters are ordinary entries here and are part of the snapshot.
  Statement schema =
      db.query("SELECT type, name, ifnull(sql, '') FROM sqlite_master ORDER BY type, name");
  while (schema.step()) {
    const auto name = schema.get<std::string>(1);
    out += schema.get<std::string>(0) + " " + name + ": " + schema.get<std::string>(2) + "\n";
    // An index has no rows of its own to read; its definition line is enough.
    if (schema.get<std::string>(0) != "table") continue;
    Statement rows = db.query("SELECT * FROM \"" + name + "\"");
    while (rows.step()) {
      for (int i = 0; i < rows.columnCount(); ++i) {
        // A mark for NULL keeps it apart from an empty string, which is written as nothing before
        // the "|".
        out += (rows.isNull(i) ? std::string("NULL") : rows.get<std::string>(i)) + "|";
      }
      out += "\n";
    }
  }
  return out;
}

// The connection closes on return, which lets the next step read the file without a log beside it.
void migrate(const std::string& path) {
  Connection db = openAppConnection(path);
  DatabaseMigrations::migrations().run(db);
}

// Columns as "name TYPE [NOT NULL] [DEFAULT x] [PK n]" and foreign keys, per table.
std::string describeTable(Connection& db, const std::string& table) {
  std::string out;
  Statement columns =
      db.query("SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?)", table);
  while (columns.step()) {
    out += columns.get<std::string>(0) + " " + columns.get<std::string>(1);
    if (columns.get<bool>(2)) out += " NOT NULL";
    // The default comes back as SQL source, so an empty string shows as two quotes.
    if (auto value = columns.get<std::optional<std::string>>(3)) out += " DEFAULT " + *value;
    // Zero means the column is not in the primary key; otherwise it is its place there, counted
    // from 1. A two-column key thus reads PK1 and PK2.
    if (const int pk = columns.get<int>(4)) out += " PK" + std::to_string(pk);
    out += ", ";
  }
  Statement keys = db.query(
      "SELECT \"from\", \"table\", \"to\", on_delete FROM pragma_foreign_key_list(?)", table);
  while (keys.step()) {
    out += "FK " + keys.get<std::string>(0) + "->" + keys.get<std::string>(1) + "." +
           keys.get<std::string>(2) + " " + keys.get<std::string>(3) + ", ";
  }
  return out;
}

// The expected schema in the form `describeTable` writes. The order of columns counts, so a column
// added by a migration stands where it ends up in the table. UNIQUE constraints do not show in
// this form, and a change to one goes unnoticed here.
const std::map<std::string, std::string> kTables = {
    {"contacts", "id TEXT PK1, display_name TEXT NOT NULL, photo_local_url TEXT, "},
    {"contact_phones",
     "contact_id TEXT NOT NULL PK1, phone TEXT NOT NULL PK2, FK contact_id->contacts.id CASCADE, "},
    {"contact_emails",
     "contact_id TEXT NOT NULL PK1, email TEXT NOT NULL PK2, FK contact_id->contacts.id CASCADE, "},
    {"participants",
     "id INTEGER PK1, display_name TEXT NOT NULL, bio TEXT NOT NULL DEFAULT '', location TEXT NOT "
     "NULL DEFAULT '', photo_local_url TEXT, contact_id TEXT, display_name_changed INTEGER NOT "
     "NULL DEFAULT 0, "},
    {"participant_unified_ids",
     "participant_id INTEGER NOT NULL PK1, unified_id TEXT NOT NULL PK2, FK "
     "participant_id->participants.id CASCADE, "},
    {"participant_phones",
     "participant_id INTEGER NOT NULL PK1, phone TEXT NOT NULL PK2, FK "
     "participant_id->participants.id CASCADE, "},
    {"participant_emails",
     "participant_id INTEGER NOT NULL PK1, email TEXT NOT NULL PK2, FK "
     "participant_id->participants.id CASCADE, "},
    {"notes",
     "id INTEGER PK1, participant_id TEXT NOT NULL, content TEXT NOT NULL, created_at INTEGER NOT "
     "NULL, updated_at INTEGER NOT NULL, "},
    {"groups",
     "id INTEGER PK1, dialog_id TEXT NOT NULL, default_name TEXT NOT NULL, custom_name TEXT, "
     "native_name TEXT, native_name_updated_at INTEGER, photo_local_url TEXT, "},
    {"drafts", "dialog_id TEXT PK1, content TEXT NOT NULL, updated_at INTEGER, "},
    {"dialog_notification_settings",
     "dialog_id TEXT PK1, muted INTEGER NOT NULL DEFAULT 0, muted_until TEXT, "},
    {"notifications",
     "id INTEGER PK1, dialog_id TEXT NOT NULL, message_id TEXT NOT NULL, created_at INTEGER NOT "
     "NULL, "},
    {"chat_suggestions",
     "id INTEGER PK1, chat_id TEXT NOT NULL, last_message_id TEXT NOT NULL, suggestions_json TEXT "
     "NOT NULL, timestamp INTEGER NOT NULL, "},
    {"send_later_messages",
     "message_id TEXT PK1, dialog_id TEXT NOT NULL, message_text TEXT NOT NULL, send_date INTEGER "
     "NOT NULL, status INTEGER NOT NULL, type INTEGER NOT NULL, send_if_newer_than_message_id "
     "TEXT, "},
    {"important_split_inbox",
     "dialog_id TEXT PK1, messenger_id TEXT NOT NULL, is_important BOOLEAN NOT NULL, "},
    {"split_inboxes", "id INTEGER PK1, name TEXT NOT NULL, "},
    {"split_inbox_chats",
     "chat_id TEXT PK1, split_inbox_id INTEGER PK2, FK split_inbox_id->split_inboxes.id CASCADE, "},
    {"reminders",
     "id INTEGER PK1, participant_id TEXT NOT NULL, text TEXT NOT NULL, date TEXT NOT NULL, "
     "is_done INTEGER NOT NULL DEFAULT 0, "},
    {"compose_chats", "id INTEGER PK1, draft_text TEXT NOT NULL, "},
    {"compose_chat_participants",
     "id INTEGER PK1, chat_id INTEGER NOT NULL, participant_id TEXT NOT NULL, unified_id TEXT NOT "
     "NULL, FK chat_id->compose_chats.id CASCADE, "},
    {"compose_chat_unknown_participants",
     "id INTEGER PK1, chat_id INTEGER NOT NULL, participant_id TEXT NOT NULL, FK "
     "chat_id->compose_chats.id CASCADE, "},
    {"last_searched_chats", "chat_id TEXT PK1, search_date TEXT NOT NULL, "},
};

// Sorted by name, as `indexes` returns them; a new index has to be put in at its sorted place.
const std::vector<std::string> kIndexes = {"idx_chat_suggestions_chat_id",
                                           "idx_chat_suggestions_combined",
                                           "idx_compose_chat_participants_chat_id",
                                           "idx_compose_chat_unknown_participants_chat_id",
                                           "idx_contacts_display_name",
                                           "idx_dialog_notification_settings_dialog_id",
                                           "idx_groups_dialog_id",
                                           "idx_notifications_dialog_id",
                                           "idx_participant_unified_ids",
                                           "idx_reminders_date",
                                           "idx_reminders_participant_id"};

const std::vector<std::string> kBothVersions = {"1", "2"};

// Leaves out the indexes SQLite creates itself for primary keys and UNIQUE, which have no SQL
// text.
std::vector<std::string> indexes(Connection& db) {
  return column(db,
                "SELECT name FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL "
                "ORDER BY name");
}

// A new object, and with it a new empty directory, is made for each test, so the same file name
// can be used throughout.
class AppDatabaseTest : public ::testing::Test {
 protected:
  std::string path() const { return _dir.file(kAppDatabaseFileName).toStdString(); }
  testing::TempDir _dir;
};

// Returns the settings in the order of the list. Apart from the journal mode they belong to the
// connection and are not stored in the file, so this has to run on the connection under test.
std::vector<std::string> pragmas(Connection& db) {
  std::vector<std::string> values;
  for (const char* pragma : {"PRAGMA journal_mode", "PRAGMA synchronous",
                             "PRAGMA journal_size_limit", "PRAGMA busy_timeout"}) {
    values.push_back(column(db, pragma).front());
  }
  return values;
}

// Goes through `openAppDatabase`, which has to set up the connection and run the migrations. The
// expected settings are write-ahead logging, synchronous level 1 (NORMAL), a log limit of 6291456
// bytes, which is 6 * 1024 * 1024, and a busy timeout of 30000 ms.
TEST_F(AppDatabaseTest, FreshFileGetsTheWholeSchemaAndBothVersions) {
  std::unique_ptr<Database> database = await(openAppDatabase(path()));
  EXPECT_EQ(await(database->run(pragmas)),
            (std::vector<std::string>{"wal", "1", "6291456", "30000"}));
  // Closes the database before the file is opened a second time below.
  database.reset();

  Connection db = Connection::open(path(), OpenMode::readOnly);
  // SQLite adds `sqlite_sequence` itself once a table uses AUTOINCREMENT, and `_migrations` holds
  // the bookkeeping. Neither is in `kTables`.
  std::set<std::string> expectedTables = {"_migrations", "sqlite_sequence"};
  for (const auto& [table, description] : kTables) {
    expectedTables.insert(table);
    EXPECT_EQ(describeTable(db, table), description) << table;
  }
  const auto tables = column(db, "SELECT name FROM sqlite_master WHERE type = 'table'");
  // Compared as whole sets, so an unexpected extra table fails just as a missing one does.
  EXPECT_EQ(std::set<std::string>(tables.begin(), tables.end()), expectedTables);
  EXPECT_EQ(indexes(db), kIndexes);
  // Both versions are recorded without a way down.
  EXPECT_EQ(column(db,
                   "SELECT id || '/' || ifnull(down_migrations, 'NULL') FROM _migrations "
                   "ORDER BY id"),
            (std::vector<std::string>{"1/NULL", "2/NULL"}));
}

// Four tables in an older shape and no `_migrations`. Compared with the current schema,
// participants lack `contact_id` and `display_name_changed`, groups have a nullable `name` where
// `default_name` is now, drafts lack `updated_at`, and scheduled messages lack `type` and the
// condition message.
constexpr char kLegacyFile[] = R"sql(
  CREATE TABLE participants (id INTEGER PRIMARY KEY AUTOINCREMENT, display_name TEXT NOT NULL,
    bio TEXT NOT NULL DEFAULT '', location TEXT NOT NULL DEFAULT '', photo_local_url TEXT);
  INSERT INTO participants (id, display_name) VALUES (5, 'Ana');
  CREATE TABLE groups (id INTEGER PRIMARY KEY AUTOINCREMENT, dialog_id TEXT NOT NULL UNIQUE,
    name TEXT, custom_name TEXT, native_name TEXT, native_name_updated_at INTEGER);
  CREATE INDEX idx_groups_dialog_id ON groups(dialog_id);
  INSERT INTO groups VALUES (3, 'telegram:-100', 'Climbing', 'Crag crew', NULL, NULL),
    (9, 'imessage:chat42', 'Family', NULL, 'Fam', 1700000000000);
  CREATE TABLE drafts (dialog_id TEXT PRIMARY KEY, content TEXT NOT NULL);
  INSERT INTO drafts VALUES ('telegram:1', 'half a thought');
  CREATE TABLE send_later_messages (message_id TEXT PRIMARY KEY, dialog_id TEXT NOT NULL,
    message_text TEXT NOT NULL, send_date INTEGER NOT NULL, status INTEGER NOT NULL);
  INSERT INTO send_later_messages VALUES ('m1', 'imessage:chat42', 'see you', 1700000000000, 0);
)sql";

// Tables that already exist must be altered and not skipped or emptied, and the missing ones must
// be created beside them.
TEST_F(AppDatabaseTest, FileFromBeforeTheBookkeepingIsUpgradedKeepingItsRows) {
  // The temporary connection closes at the end of this statement, before the migration opens the
  // file.
  Connection::open(path()).exec(kLegacyFile);
  migrate(path());

  Connection db = openAppConnection(path());
  EXPECT_EQ(column(db, "SELECT id FROM _migrations ORDER BY id"), kBothVersions);
  // "5Ana0-" is the id 5, the name, the new flag at its default 0, and no contact.
  EXPECT_EQ(column(db,
                   "SELECT id || display_name || display_name_changed || "
                   "ifnull(contact_id, '-') FROM participants"),
            std::vector<std::string>{"5Ana0-"});
  // The old `name` becomes `default_name`, while the custom and native names stay in their own
  // columns. The photo column is new and therefore NULL in both rows.
  EXPECT_EQ(column(db,
                   "SELECT id || '|' || default_name || '|' || ifnull(custom_name, '-') || "
                   "'|' || ifnull(native_name, '-') || '|' || ifnull(photo_local_url, '-') "
                   "FROM groups ORDER BY id"),
            (std::vector<std::string>{"3|Climbing|Crag crew|-|-", "9|Family|-|Fam|-"}));
  // No leftover of this name may remain once the groups have their new shape.
  EXPECT_TRUE(column(db, "SELECT name FROM sqlite_master WHERE name = 'groups_old'").empty());
  EXPECT_EQ(indexes(db), kIndexes);
  EXPECT_EQ(column(db, "SELECT content || ifnull(updated_at, '-') FROM drafts"),
            std::vector<std::string>{"half a thought-"});
  // "see you0-" is the kept text, the new type column at 0, and no condition message.
  EXPECT_EQ(column(db,
                   "SELECT message_text || type || ifnull(send_if_newer_than_message_id, '-') "
                   "FROM send_later_messages"),
            std::vector<std::string>{"see you0-"});
  // New groups continue after the kept ids.
  db.execute("INSERT INTO groups (dialog_id, default_name) VALUES (?, ?)", "telegram:-7", "New");
  // The highest kept id is 9, so the next one must be 10; starting over could hand out an id that
  // is already taken.
  EXPECT_EQ(db.lastInsertRowId(), 10);
}

// A version 1 file is made by migrating fully and then taking back what version 2 adds: its table
// and its row in the bookkeeping.
TEST_F(AppDatabaseTest, VersionOneFileGetsOnlyMigrationTwo) {
  migrate(path());
  {
    // The inner block closes this connection before the second migration starts.
    Connection db = openAppConnection(path());
    db.exec("DROP TABLE last_searched_chats; DELETE FROM _migrations WHERE id = 2;");
    db.exec(
        "INSERT INTO notes (participant_id, content, created_at, updated_at) "
        "VALUES ('5', 'likes tea', 1, 1)");
  }
  migrate(path());
  Connection db = openAppConnection(path());
  EXPECT_EQ(column(db, "SELECT id FROM _migrations ORDER BY id"), kBothVersions);
  EXPECT_EQ(describeTable(db, "last_searched_chats"), kTables.at("last_searched_chats"));
  // The note was written before the upgrade, so it would be lost if the first migration's tables
  // were created anew.
  EXPECT_EQ(column(db, "SELECT content FROM notes"), std::vector<std::string>{"likes tea"});
}

// Compares bytes, which is stricter than a snapshot: a row that is rewritten with the same values
// could show up too.
TEST_F(AppDatabaseTest, SecondRunChangesNothing) {
  migrate(path());
  const std::string before = fileBytes(path());
  migrate(path());
  EXPECT_EQ(fileBytes(path()), before);
}

TEST_F(AppDatabaseTest, NewerFileIsRefusedAndLeftAlone) {
  migrate(path());
  // Plays a file last used by a later version of the app. The connection closes with the
  // statement, so the bytes read next include this row.
  openAppConnection(path()).exec("INSERT INTO _migrations VALUES (3, NULL)");
  const std::string before = fileBytes(path());

  // Caught by hand because the message is checked as well as the type. It names the step that is
  // missing, from the file's version 3 down to the app's 2.
  try {
    await(openAppDatabase(path()));
    FAIL() << "a version 3 file was accepted";
  } catch (const StateError& error) {
    EXPECT_STREQ(error.what(), "No down migration found from 3 to 2");
  }
  // The refusal must come before anything is written, so the later version can still use the file.
  EXPECT_EQ(fileBytes(path()), before);
}

TEST_F(AppDatabaseTest, FailedMigrationLeavesNoPartialSchema) {
  // An old group without a name cannot become a row with a default_name.
  Connection::open(path()).exec(std::string(kLegacyFile) +
                                "INSERT INTO groups (id, dialog_id) VALUES (11, 'wa:1');");
  // Text and not bytes, because opening a file for the app may rewrite parts of it, such as the
  // header when the journal mode changes, without touching schema or rows.
  const std::string before = snapshot(path());

  try {
    migrate(path());
    FAIL() << "the migration accepted a group without a name";
  } catch (const DbError& error) {
    // SQLite's own message, which names the table and column that refused the row.
    EXPECT_STREQ(error.what(), "NOT NULL constraint failed: groups.default_name");
  }
  // The migration has to be undone as a whole: neither a new table nor a bookkeeping entry may
  // remain, and the old groups must be back under their old columns.
  EXPECT_EQ(snapshot(path()), before);
}

}  // namespace
}  // namespace lumra::core::db
