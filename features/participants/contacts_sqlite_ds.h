#pragma once

#include <QHash>
#include <memory>

#include "core/db/database.h"
#include "features/participants/contacts_ds.h"

namespace lumra::features {

// The tables "contacts", "contact_phones" and "contact_emails" of the app database, of which it
// is the only writer. GUI thread; the statements run on the database's own thread. Look-ups go
// through an index of the three tables kept on that thread and rebuilt after every write, as
// a scan of the tables per look-up is too slow for thousands of accounts.
class ContactsSqliteDs final : public ContactsDs {
 public:
  explicit ContactsSqliteDs(core::db::Database& db) : _db(db) {}

  QCoro::Task<> upsertContacts(std::vector<ContactEntity> contacts) override;
  QCoro::Task<std::optional<ContactEntity>> getContactByQuery(QString query) override;

 private:
  // Normalised name, phone or e-mail to a contact id. Database thread only.
  struct MirrorIndex {
    std::optional<ContactEntity> find(core::db::Connection& db, const QString& query);
    bool stale = true;
    QHash<QString, QString> byName;
    QHash<QString, QString> byPhone;
    QHash<QString, QString> byEmail;
  };

  core::db::Database& _db;
  std::shared_ptr<MirrorIndex> _index = std::make_shared<MirrorIndex>();
};

}  // namespace lumra::features
