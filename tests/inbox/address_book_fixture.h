#pragma once

#include <QList>
#include <QUrl>

#include "features/people_fixture.h"
#include "inbox/settings/address_book_contacts_access.h"

namespace lumra::inbox::test {

// The views' contacts access over the address book stand-in, its mirror and the people
// directory. The address book was refused at start, so its one contact, "Anna Lee", is not
// imported yet and her messenger account stands in the directory under its number.
class AddressBookFixture : public lumra::testing::PeopleFixture {
 public:
  AddressBookFixture() {
    addressBook.putContact(contact("anna", "Anna Lee", {"+1 555 0100"}));
    addressBook.setPermission(Permission::denied);
    lumra::testing::await(people->init());
    anna = lumra::testing::await(lookUp(telegram.id("anna"), "+1 555 0100", {"+1 555 0100"})).id;
  }

  QString annasName() { return people->participants().value(anna)->displayName; }
  bool imported() { return !database.column("SELECT id FROM contacts").empty(); }
  static QList<QUrl> privacyPane() {
    return {QUrl(features::DeviceContactsRepository::kPrivacySettingsPage)};
  }

  AddressBookContactsAccess access{addressBook, *contacts, *people};
  qint64 anna = 0;
};

}  // namespace lumra::inbox::test
