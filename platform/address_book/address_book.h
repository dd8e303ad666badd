#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

namespace lumra::platform {

struct AddressBookPhone {
  QString number{};
  QString normalizedNumber{};
  QString label{};
  QString customLabel{};
  bool isPrimary = false;

  bool operator==(const AddressBookPhone&) const = default;
};

// One contact of the user's address book. The name parts other than given and family name are
// always written empty.
struct AddressBookContact {
  // The address book's own identifier; empty for a contact not inserted yet.
  QString id{};
  QString displayName{};
  QString givenName{};
  QString familyName{};
  std::vector<AddressBookPhone> phones{};
  QStringList emails{};
  // Empty without a photo.
  QByteArray photo{};

  bool operator==(const AddressBookContact&) const = default;
};

// The user's address book and its permission. GUI thread; the calls answer asynchronously.
class AddressBook {
 public:
  virtual ~AddressBook() = default;

  // The permission as the system names it: "authorized", "denied" or "notDetermined".
  virtual QCoro::Task<QString> authorizationStatus() = 0;
  // Asks for reading and writing; true when granted.
  virtual QCoro::Task<bool> requestPermission() = 0;
  // Every contact with its phones, e-mail addresses and photo; none without permission.
  virtual QCoro::Task<std::vector<AddressBookContact>> getContacts() = 0;
  // None when there is no such contact (or no permission).
  virtual QCoro::Task<std::optional<AddressBookContact>> getContact(QString id) = 0;
  // The inserted contact with its new id. Fails without permission.
  virtual QCoro::Task<AddressBookContact> insertContact(AddressBookContact contact) = 0;
  // Overwrites the contact of `contact.id`. Fails without permission or when it is gone.
  virtual QCoro::Task<AddressBookContact> updateContact(AddressBookContact contact) = 0;

  // This platform's address book; stand-ins keep their data under `supportFolder`.
  static std::unique_ptr<AddressBook> create(const QString& supportFolder);
};

}  // namespace lumra::platform
