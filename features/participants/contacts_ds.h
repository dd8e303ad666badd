#pragma once

#include <QCoroTask>
#include <optional>
#include <vector>

#include "features/participants/contact_entity.h"

namespace lumra::features {

// Where the mirror of the address book is stored.
class ContactsDs {
 public:
  virtual ~ContactsDs() = default;

  // Adds or refreshes every contact, its phones and e-mails replaced; all or nothing.
  virtual QCoro::Task<> upsertContacts(std::vector<ContactEntity> contacts) = 0;
  // A contact whose name, a phone (also without separators and "+") or an e-mail equals
  // `query`, letter case ignored; none for an empty query.
  virtual QCoro::Task<std::optional<ContactEntity>> getContactByQuery(QString query) = 0;
};

}  // namespace lumra::features
