#include "features/participants/contacts_sqlite_ds.h"

namespace lumra::features {

using core::db::Connection;
using core::db::Statement;

namespace {

QStringList texts(Connection& db, const char* sql, const QString& contactId) {
  QStringList values;
  Statement rows = db.query(sql, contactId);
  while (rows.step()) values.append(rows.get<QString>(0));
  return values;
}

constexpr char kFindContact[] = R"sql(
  SELECT DISTINCT c.id, c.display_name, c.photo_local_url
  FROM contacts c
  LEFT JOIN contact_phones p ON p.contact_id = c.id
  LEFT JOIN contact_emails e ON e.contact_id = c.id
  WHERE lower(c.display_name) = lower(?1)
     OR lower(p.phone) = lower(?1)
     OR lower(replace(replace(replace(replace(replace(p.phone, ' ', ''), '(', ''), ')', ''),
                              '-', ''), '+', '')) = lower(?2)
     OR lower(e.email) = lower(?1)
  LIMIT 1
)sql";

std::optional<ContactEntity> findContact(Connection& db, const QString& query) {
  QString stripped = query;
  stripped.remove(u' ').remove(u'(').remove(u')').remove(u'+').remove(u'-');
  Statement row = db.query(kFindContact, query, stripped);
  if (!row.step()) return std::nullopt;
  ContactEntity contact{.id = row.get<QString>(0),
                        .displayName = row.get<QString>(1),
                        .photoLocalUrl = row.get<std::optional<QString>>(2)};
  contact.phones =
      texts(db, "SELECT phone FROM contact_phones WHERE contact_id = ? ORDER BY rowid", contact.id);
  contact.emails =
      texts(db, "SELECT email FROM contact_emails WHERE contact_id = ? ORDER BY rowid", contact.id);
  return contact;
}

}  // namespace

QCoro::Task<> ContactsSqliteDs::upsertContacts(std::vector<ContactEntity> contacts) {
  return _db.run([contacts = std::move(contacts)](Connection& db) {
    db.writeTransaction([&](Connection& tx) {
      for (const auto& contact : contacts) {
        tx.execute(
            "INSERT INTO contacts (id, display_name, photo_local_url) VALUES (?, ?, ?) "
            "ON CONFLICT (id) DO UPDATE SET display_name = excluded.display_name, "
            "photo_local_url = excluded.photo_local_url",
            contact.id, contact.displayName, contact.photoLocalUrl);
        tx.execute("DELETE FROM contact_phones WHERE contact_id = ?", contact.id);
        tx.execute("DELETE FROM contact_emails WHERE contact_id = ?", contact.id);
        for (const auto& phone : contact.phones) {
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
    return []() -> QCoro::Task<std::optional<ContactEntity>> { co_return std::nullopt; }();
  }
  return _db.run([query = std::move(query)](Connection& db) { return findContact(db, query); });
}

}  // namespace lumra::features
