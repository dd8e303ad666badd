/*
 * Forwards each request to the service behind it: permission to the system address book, import
 * and reload to their repositories.
 */
#include "inbox/settings/address_book_contacts_access.h"

namespace lumra::inbox {

QCoro::Task<QString> AddressBookContactsAccess::authorizationStatus() {
  return _addressBook.authorizationStatus();
}

// Yields no value; the resulting status has to be read through authorizationStatus.
QCoro::Task<> AddressBookContactsAccess::requestPermission() {
  auto asking = _addressBook.requestPermission();
  co_await std::move(asking);
}

QCoro::Task<> AddressBookContactsAccess::fetchDeviceContacts(bool directToSettings) {
  return _deviceContacts.fetchDeviceContacts(directToSettings);
}

QCoro::Task<> AddressBookContactsAccess::fetchParticipants() {
  return _participants.fetchParticipants();
}

}  // namespace lumra::inbox
