/*
 * Builds the app's schema and brings older files up to it. The list at the end holds two numbered
 * steps: the first creates the main tables and upgrades old ones, the second adds one more table.
 * CREATE TABLE IF NOT EXISTS leaves an existing table as it was, so the functions whose table has
 * gained columns look at what is really there and add what is missing. A new column therefore
 * belongs both in the CREATE text and in such a check.
 */
#include "core/db/database_migrations.h"

#include <set>
#include <string>

#include "core/db/db_error.h"

namespace lumra::core::db {

namespace {

using Columns = std::set<std::string, std::less<>>;

Columns columnNames(Connection& db, std::string_view table) {
  Columns names;
  Statement statement = db.query("SELECT name FROM pragma_table_info(?)", table);
  while (statement.step()) names.insert(statement.get<std::string>(0));
  return names;
}

// The phone and email keys pair the contact with the value: one contact lists a number once, while
// two contacts may share it.
void createContacts(Connection& db) {
  db.exec(R"sql(
    CREATE TABLE IF NOT EXISTS contacts (
      id TEXT PRIMARY KEY,
      display_name TEXT NOT NULL,
      photo_local_url TEXT
    );
    CREATE TABLE IF NOT EXISTS contact_phones (
      contact_id TEXT NOT NULL,
      phone TEXT NOT NULL,
      PRIMARY KEY (contact_id, phone),
      FOREIGN KEY (contact_id) REFERENCES contacts (id) ON DELETE CASCADE
    );
    CREATE TABLE IF NOT EXISTS contact_emails (
      contact_id TEXT NOT NULL,
      email TEXT NOT NULL,
      PRIMARY KEY (contact_id, email),
      FOREIGN KEY (contact_id) REFERENCES contacts (id) ON DELETE CASCADE
    );
    CREATE INDEX IF NOT EXISTS idx_contacts_display_name ON contacts(display_name);
  )sql");
}

// AUTOINCREMENT keeps the id of a deleted participant from being given out again. The separate
// index finds participants by unified_id, which the primary key cannot do well because it starts
// with participant_id.
void createParticipants(Connection& db) {
  db.exec(R"sql(
    CREATE TABLE IF NOT EXISTS participants (
      id INTEGER PRIMARY KEY AUTOINCREMENT,
      display_name TEXT NOT NULL,
      bio TEXT NOT NULL DEFAULT '',
      location TEXT NOT NULL DEFAULT '',
      photo_local_url TEXT,
      contact_id TEXT,
      display_name_changed INTEGER NOT NULL DEFAULT 0
    );
    CREATE TABLE IF NOT EXISTS participant_unified_ids (
      participant_id INTEGER NOT NULL,
      unified_id TEXT NOT NULL,
      PRIMARY KEY (participant_id, unified_id),
      FOREIGN KEY (participant_id) REFERENCES participants (id) ON DELETE CASCADE
    );
    CREATE TABLE IF NOT EXISTS participant_phones (
      participant_id INTEGER NOT NULL,
      phone TEXT NOT NULL,
      PRIMARY KEY (participant_id, phone),
      FOREIGN KEY (participant_id) REFERENCES participants (id) ON DELETE CASCADE
    );
    CREATE TABLE IF NOT EXISTS participant_emails (
      participant_id INTEGER NOT NULL,
      email TEXT NOT NULL,
      PRIMARY KEY (participant_id, email),
      FOREIGN KEY (participant_id) REFERENCES participants (id) ON DELETE CASCADE
    );
    CREATE INDEX IF NOT EXISTS idx_participant_unified_ids ON participant_unified_ids(unified_id);
  )sql");
  // Files from earlier builds lack the last two columns.
  const Columns columns = columnNames(db, "participants");
  // SQLite refuses to add a NOT NULL column without a default, since existing rows would have no
  // value; here they read 0.
  if (!columns.contains("display_name_changed")) {
    db.exec("ALTER TABLE participants ADD COLUMN display_name_changed INTEGER NOT NULL DEFAULT 0");
  }
  // The set dates from before the column above was added, which does not matter as this asks for a
  // different name. Existing rows get NULL.
  if (!columns.contains("contact_id")) {
    db.exec("ALTER TABLE participants ADD COLUMN contact_id TEXT");
  }
}

// participant_id is text without a foreign key, while participants has integer ids, so SQLite does
// not check that the participant exists.
void createNotes(Connection& db) {
  db.exec(R"sql(
    CREATE TABLE IF NOT EXISTS notes (
      id INTEGER PRIMARY KEY AUTOINCREMENT,
      participant_id TEXT NOT NULL,
      content TEXT NOT NULL,
      created_at INTEGER NOT NULL,
      updated_at INTEGER NOT NULL
    );
  )sql");
}

// Kept in one place because createGroups and the rebuild both run it.
constexpr std::string_view kGroupsIndex =
    "CREATE INDEX IF NOT EXISTS idx_groups_dialog_id ON groups(dialog_id)";

// Earlier builds kept the group's name in "name"; it becomes default_name, ids unchanged.
void rebuildLegacyGroups(Connection& db) {
  // The rename frees the table name for the new layout. A row with id 7 and name "Team" comes out
  // with id 7 and default_name "Team". An index keeps its name while its table is renamed, so it
  // can be made anew only after the drop. The new table has no photo_local_url yet; createGroups
  // adds it afterwards.
  db.exec(R"sql(
    ALTER TABLE groups RENAME TO groups_old;
    CREATE TABLE IF NOT EXISTS groups (
      id INTEGER PRIMARY KEY AUTOINCREMENT,
      dialog_id TEXT NOT NULL UNIQUE,
      default_name TEXT NOT NULL,
      custom_name TEXT,
      native_name TEXT,
      native_name_updated_at INTEGER
    );
    INSERT INTO groups (id, dialog_id, default_name, custom_name, native_name, native_name_updated_at)
      SELECT id, dialog_id, name, custom_name, native_name, native_name_updated_at FROM groups_old;
    DROP TABLE groups_old;
  )sql");
  // The old index left with groups_old.
  db.exec(kGroupsIndex);
}

void createGroups(Connection& db) {
  db.exec(R"sql(
    CREATE TABLE IF NOT EXISTS groups (
      id INTEGER PRIMARY KEY AUTOINCREMENT,
      dialog_id TEXT NOT NULL UNIQUE,
      default_name TEXT NOT NULL,
      custom_name TEXT,
      native_name TEXT,
      native_name_updated_at INTEGER,
      photo_local_url TEXT
    );
  )sql");
  db.exec(kGroupsIndex);
  Columns columns = columnNames(db, "groups");
  // Only a table with the old column and without the new one is rebuilt. The rebuild removes
  // "name", so a second run would not enter here.
  if (columns.contains("name") && !columns.contains("default_name")) {
    rebuildLegacyGroups(db);
    // The columns must be read again: the earlier set lacks default_name, so the loop below would
    // add it a second time and SQLite would report a duplicate column.
    columns = columnNames(db, "groups");
  }
  static constexpr std::pair<std::string_view, std::string_view> kAdded[] = {
      {"custom_name", "ALTER TABLE groups ADD COLUMN custom_name TEXT"},
      {"native_name", "ALTER TABLE groups ADD COLUMN native_name TEXT"},
      {"native_name_updated_at", "ALTER TABLE groups ADD COLUMN native_name_updated_at INTEGER"},
      {"default_name", "ALTER TABLE groups ADD COLUMN default_name TEXT NOT NULL DEFAULT ''"},
      {"photo_local_url", "ALTER TABLE groups ADD COLUMN photo_local_url TEXT"},
  };
  // A table just created has all five columns and nothing runs. After a rebuild only
  // photo_local_url is missing, so one ALTER runs.
  for (const auto& [column, alter] : kAdded) {
    if (!columns.contains(column)) db.exec(alter);
  }
}

void createDrafts(Connection& db) {
  db.exec(R"sql(
    CREATE TABLE IF NOT EXISTS drafts (
      dialog_id TEXT PRIMARY KEY,
      content TEXT NOT NULL,
      updated_at INTEGER
    );
  )sql");
  // SQLite resolves column names while preparing, so a missing updated_at fails even when the
  // table has no rows. Upgraded rows hold NULL there, as may rows of a new table.
  try {
    db.query("SELECT updated_at FROM drafts LIMIT 1").step();
  } catch (const DbError&) {
    db.exec("ALTER TABLE drafts ADD COLUMN updated_at INTEGER");
  }
}

// A dialog has at most one settings row, as dialog_id is the key, but may have many notifications.
// Nothing here stops two notification rows for the same message_id.
void createNotificationTables(Connection& db) {
  db.exec(R"sql(
    CREATE TABLE IF NOT EXISTS dialog_notification_settings (
      dialog_id TEXT PRIMARY KEY,
      muted INTEGER NOT NULL DEFAULT 0,
      muted_until TEXT
    );
    CREATE INDEX IF NOT EXISTS idx_dialog_notification_settings_dialog_id
      ON dialog_notification_settings(dialog_id);
    CREATE TABLE IF NOT EXISTS notifications (
      id INTEGER PRIMARY KEY AUTOINCREMENT,
      dialog_id TEXT NOT NULL,
      message_id TEXT NOT NULL,
      created_at INTEGER NOT NULL
    );
    CREATE INDEX IF NOT EXISTS idx_notifications_dialog_id ON notifications(dialog_id);
  )sql");
}

// No column pair is unique, so a chat may gather several rows, even for one last message. The
// combined index serves lookups by chat and message together.
void createChatSuggestions(Connection& db) {
  db.exec(R"sql(
    CREATE TABLE IF NOT EXISTS chat_suggestions (
      id INTEGER PRIMARY KEY AUTOINCREMENT,
      chat_id TEXT NOT NULL,
      last_message_id TEXT NOT NULL,
      suggestions_json TEXT NOT NULL,
      timestamp INTEGER NOT NULL
    );
    CREATE INDEX IF NOT EXISTS idx_chat_suggestions_chat_id ON chat_suggestions(chat_id);
    CREATE INDEX IF NOT EXISTS idx_chat_suggestions_combined
      ON chat_suggestions(chat_id, last_message_id);
  )sql");
}

void createSendLaterMessages(Connection& db) {
  db.exec(R"sql(
    CREATE TABLE IF NOT EXISTS send_later_messages (
      message_id TEXT PRIMARY KEY,
      dialog_id TEXT NOT NULL,
      message_text TEXT NOT NULL,
      send_date INTEGER NOT NULL,
      status INTEGER NOT NULL,
      type INTEGER NOT NULL,
      send_if_newer_than_message_id TEXT
    );
  )sql");
  // Read after the CREATE, so a new table shows both columns and neither ALTER runs.
  const Columns columns = columnNames(db, "send_later_messages");
  // Rows from before the column are type 0: sent regardless.
  if (!columns.contains("type")) {
    // An upgraded table has a default for type and a new one has none, so an insert must give the
    // type to work on both.
    db.exec("ALTER TABLE send_later_messages ADD COLUMN type INTEGER NOT NULL DEFAULT 0");
  }
  if (!columns.contains("send_if_newer_than_message_id")) {
    db.exec("ALTER TABLE send_later_messages ADD COLUMN send_if_newer_than_message_id TEXT");
  }
}

// The key of split_inbox_chats lets a chat belong to several inboxes, but only once to each.
// BOOLEAN is no storage type of its own in SQLite; the column takes numbers.
void createInboxes(Connection& db) {
  db.exec(R"sql(
    CREATE TABLE IF NOT EXISTS important_split_inbox (
      dialog_id TEXT PRIMARY KEY,
      messenger_id TEXT NOT NULL,
      is_important BOOLEAN NOT NULL
    );
    CREATE TABLE IF NOT EXISTS split_inboxes (
      id INTEGER PRIMARY KEY AUTOINCREMENT,
      name TEXT NOT NULL
    );
    CREATE TABLE IF NOT EXISTS split_inbox_chats (
      chat_id TEXT,
      split_inbox_id INTEGER,
      PRIMARY KEY (chat_id, split_inbox_id),
      FOREIGN KEY (split_inbox_id) REFERENCES split_inboxes (id) ON DELETE CASCADE
    );
  )sql");
}

// The dates are text, so the index sorts them by character. That matches the order of time only
// for texts in one fixed format, zero-padded and with the largest unit first.
void createReminders(Connection& db) {
  db.exec(R"sql(
    CREATE TABLE IF NOT EXISTS reminders (
      id INTEGER PRIMARY KEY AUTOINCREMENT,
      participant_id TEXT NOT NULL,
      text TEXT NOT NULL,
      date TEXT NOT NULL,
      is_done INTEGER NOT NULL DEFAULT 0
    );
    CREATE INDEX IF NOT EXISTS idx_reminders_participant_id ON reminders(participant_id);
    CREATE INDEX IF NOT EXISTS idx_reminders_date ON reminders(date);
  )sql");
}

// Each participant row has its own id, so the tables themselves allow the same participant twice
// in a chat. Unknown participants are kept apart because their rows have no unified_id, which the
// other table requires.
void createComposeChats(Connection& db) {
  db.exec(R"sql(
    CREATE TABLE IF NOT EXISTS compose_chats (
      id INTEGER PRIMARY KEY AUTOINCREMENT,
      draft_text TEXT NOT NULL
    );
    CREATE TABLE IF NOT EXISTS compose_chat_participants (
      id INTEGER PRIMARY KEY AUTOINCREMENT,
      chat_id INTEGER NOT NULL,
      participant_id TEXT NOT NULL,
      unified_id TEXT NOT NULL,
      FOREIGN KEY (chat_id) REFERENCES compose_chats (id) ON DELETE CASCADE
    );
    CREATE TABLE IF NOT EXISTS compose_chat_unknown_participants (
      id INTEGER PRIMARY KEY AUTOINCREMENT,
      chat_id INTEGER NOT NULL,
      participant_id TEXT NOT NULL,
      FOREIGN KEY (chat_id) REFERENCES compose_chats (id) ON DELETE CASCADE
    );
    CREATE INDEX IF NOT EXISTS idx_compose_chat_participants_chat_id
      ON compose_chat_participants(chat_id);
    CREATE INDEX IF NOT EXISTS idx_compose_chat_unknown_participants_chat_id
      ON compose_chat_unknown_participants(chat_id);
  )sql");
}

// Creates the schema and upgrades files of builds from before the bookkeeping table.
void migration1(Connection& db) {
  // None of these calls reads a table that another one makes, so their order is free. The first to
  // throw keeps the rest from running.
  createContacts(db);
  createParticipants(db);
  createNotes(db);
  createGroups(db);
  createDrafts(db);
  createNotificationTables(db);
  createChatSuggestions(db);
  createSendLaterMessages(db);
  createInboxes(db);
  createReminders(db);
  createComposeChats(db);
}

// chat_id is the key, so a chat has one row, and searching it again has to update or replace that
// row.
void migration2(Connection& db) {
  db.exec(R"sql(
    CREATE TABLE IF NOT EXISTS last_searched_chats (
      chat_id TEXT PRIMARY KEY,
      search_date TEXT NOT NULL
    );
  )sql");
}

}  // namespace

const Migrations& DatabaseMigrations::migrations() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid. C++ runs this initialization once even when threads call at the same time.
  static const Migrations list("_migrations", {{1, migration1}, {2, migration2}});
  return list;
}

}  // namespace lumra::core::db
