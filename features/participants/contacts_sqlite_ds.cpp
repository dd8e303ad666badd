/*
 * Mirrors contacts in SQLite tables and looks them up through three in-memory maps from name,
 * phone and e-mail to a contact's id. An upsert only marks the maps stale; the next lookup refills
 * them and then reads the found contact from its rows. Stored texts and queries go through the
 * same normalizing functions, without which equal entries would not meet in a map.
 */
#include "features/participants/contacts_sqlite_ds.h"

namespace lumra::features {

using core::db::Connection;
using core::db::firstColumnTexts;
using core::db::Statement;

namespace {

// SQLite's lower(): ASCII letters only.
QString asciiLower(QString text) {
  for (auto& c : text) {
    // The offset is 32, so "A" (65) becomes "a" (97). A letter such as "É" stays as it is and does
    // not match "é".
    if (c >= u'A' && c <= u'Z') c = QChar(c.unicode() + (u'a' - u'A'));
  }
  return text;
}

// "+1 (555) 010-2030" becomes "15550102030". Other separators, such as dots, stay in the key.
QString strippedPhone(QString text) {
  text.remove(u' ').remove(u'(').remove(u')').remove(u'+').remove(u'-');
  return asciiLower(std::move(text));
}

// The query has to give the contact's id first and the text second; key normalizes the text before
// it goes into the map.
void indexColumn(Connection& db, const char* sql, QHash<QString, QString>& index,
                 QString (*key)(QString)) {
  Statement rows = db.query(sql);
  while (rows.step()) {
    const QString text = key(rows.get<QString>(1));
    // When several contacts share a key, the first row read keeps it.
    if (!index.contains(text)) index.insert(text, rows.get<QString>(0));
  }
}

std::optional<ContactEntity> readContact(Connection& db, const QString& id) {
  Statement row =
      db.query("SELECT id, display_name, photo_local_url FROM contacts WHERE id = ?", id);
  // No contact when the id has no row.
  if (!row.step()) return std::nullopt;
  ContactEntity contact{.id = row.get<QString>(0),
                        .displayName = row.get<QString>(1),
                        .photoLocalUrl = row.get<std::optional<QString>>(2)};
  // Ordering by rowid returns the phones in the order they were inserted, which is the order of
  // the contact's list.
  contact.phones = firstColumnTexts(
      db, "SELECT phone FROM contact_phones WHERE contact_id = ? ORDER BY rowid", contact.id);
  contact.emails = firstColumnTexts(
      db, "SELECT email FROM contact_emails WHERE contact_id = ? ORDER BY rowid", contact.id);
  return contact;
}

}  // namespace

// A name equal to the query, a phone equal to it with " ()+-" removed from both, or an e-mail
// equal to it, letter case ignored as lower() does. Which of several matches is unspecified.
std::optional<ContactEntity> ContactsSqliteDs::MirrorIndex::find(Connection& db,
                                                                 const QString& query) {
  // Refilled on demand, so several upserts in a row cost one rebuild.
  if (stale) {
    byName.clear();
    byPhone.clear();
    byEmail.clear();
    indexColumn(db, "SELECT id, display_name FROM contacts", byName, asciiLower);
    indexColumn(db, "SELECT contact_id, phone FROM contact_phones", byPhone, strippedPhone);
    indexColumn(db, "SELECT contact_id, email FROM contact_emails", byEmail, asciiLower);
    // Cleared only after all three maps are filled: if a query throws, the next lookup starts
    // over.
    stale = false;
  }
  const QString lowered = asciiLower(query);
  for (const auto* byText : {&byName, &byEmail}) {
    if (const auto it = byText->constFind(lowered); it != byText->constEnd())
      return readContact(db, *it);
  }
  if (const auto it = byPhone.constFind(strippedPhone(query)); it != byPhone.constEnd())
    return readContact(db, *it);
  return std::nullopt;
}

QCoro::Task<> ContactsSqliteDs::upsertContacts(std::vector<ContactEntity> contacts) {
  // The closure takes _index itself instead of this, so it does not reach into the data source
  // when it runs.
  return _db.run([contacts = std::move(contacts), index = _index](Connection& db) {
    // Set before the transaction: a failed write then costs at most a needless rebuild, while a
    // successful one cannot leave old maps in use.
    index->stale = true;
    db.writeTransaction([&](Connection& tx) {
      for (const auto& contact : contacts) {
        // Updates an existing row in place, where INSERT OR REPLACE would delete it and insert a
        // new one.
        tx.execute(
            "INSERT INTO contacts (id, display_name, photo_local_url) VALUES (?, ?, ?) "
            "ON CONFLICT (id) DO UPDATE SET display_name = excluded.display_name, "
            "photo_local_url = excluded.photo_local_url",
            contact.id, contact.displayName, contact.photoLocalUrl);
        // Old phones and e-mails go first, so entries no longer in the address book disappear.
        tx.execute("DELETE FROM contact_phones WHERE contact_id = ?", contact.id);
        tx.execute("DELETE FROM contact_emails WHERE contact_id = ?", contact.id);
        for (const auto& phone : contact.phones) {
          // With OR IGNORE, a phone that breaks a uniqueness rule is skipped instead of undoing
          // the whole transaction.
          tx.execute("INSERT OR IGNORE INTO contact_phones (contact_id, phone) VALUES (?, ?)",
                     contact.id, phone);
        }
        for (const auto& email : contact.emails) {
          tx.execute("INSERT OR IGNORE INTO contact_emails (contact_id, email) VALUES (?, ?)",
                     contact.id, email);
        }
      }
    });
  });
}

QCoro::Task<std::optional<ContactEntity>> ContactsSqliteDs::getContactByQuery(QString query) {
  if (query.isEmpty()) {
    // Answers without the database. The lambda captures nothing, so its coroutine does not depend
    // on the temporary closure, which is gone after this statement.
    return []() -> QCoro::Task<std::optional<ContactEntity>> { co_return std::nullopt; }();
  }
  return _db.run([query = std::move(query), index = _index](Connection& db) {
    return index->find(db, query);
  });
}

}  // namespace lumra::features
