#pragma once

#include "core/db/database.h"
#include "features/participants/contacts_ds.h"

namespace lumra::features {

// The tables "contacts", "contact_phones" and "contact_emails" of the app database.
// GUI thread; the statements run on the database's own thread.
class ContactsSqliteDs final : public ContactsDs {
 public:
  explicit ContactsSqliteDs(core::db::Database& db) : _db(db) {}

  QCoro::Task<> upsertContacts(std::vector<ContactEntity> contacts) override;
  QCoro::Task<std::optional<ContactEntity>> getContactByQuery(QString query) override;

 private:
  core::db::Database& _db;
};

}  // namespace lumra::features
